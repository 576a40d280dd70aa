// Version of a runtime directory named "netcore" + major + "." + minor.
#pragma once

#include <string>

struct NetcoreVersion {
    int major;
    int minor;

    // A plain declaration leaves major and minor uninitialised, so assign them before reading
    // them.
    NetcoreVersion() = default;
    NetcoreVersion(int major_, int minor_) : major(major_), minor(minor_) {}

    // Compares numbers, not text: 10.0 sorts after 9.0, and 6.1 after 6.0.
    bool operator<(const NetcoreVersion& other) const {
        return major < other.major || (major == other.major && minor < other.minor);
    }
};

struct NetcoreFolder {
    NetcoreVersion version;
    std::string name;

    bool operator<(const NetcoreFolder& other) const { return version < other.version; }
};
