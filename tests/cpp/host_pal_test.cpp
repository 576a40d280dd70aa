// Platform layer, runtime directory names, string helpers, exceptions and
// the dynamic library wrapper of the host.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dynamic_library.h"
#include "exceptions.h"
#include "host_environment.h"
#include "netcore_version_parser.h"
#include "pal.h"
#include "str_utils.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory removed with everything below it.
class TempDir {
public:
    TempDir() {
        // The pattern must be writable, since mkdtemp replaces the X characters with the name it
        // created.
        std::string pattern = (fs::temp_directory_path() / "korvex-pal-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir() {
        // Using the error_code overload, a failed clean-up cannot throw out of the destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }
    // Plain text joining without normalising, so `tmp / "root/"` keeps its trailing slash for the
    // tests that need one. Division binds tighter than addition, so `tmp / name + "/debug"`
    // appends to the finished path.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The parent folder must exist already: the stream does not create it and reports nothing when
// opening fails.
void touch(const std::string& path) {
    std::ofstream(path) << "x";
}

// Subdirectories of `directory` in the order the listing returns them,
// symbolic links left out.
std::vector<std::string> listed_subdirectories(const std::string& directory) {
    // A directory listing has no defined order, so the expected lists are built by walking the
    // same unchanged directory and not by sorting. is_directory() follows links, hence the
    // separate symlink test.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.is_directory() && !entry.is_symlink())
            names.push_back(entry.path().filename().string());
    return names;
}

const char kVariable[] = "KORVEX_HOST_TEST_VARIABLE";

}  // namespace

TEST(PalGetenv, EmptyCountsAsUnset) {
    struct Row {
        const char* value;  // nullptr: unset
        bool found;
        const char* out;
    } rows[] = {
        {nullptr, false, ""},
        {"", false, ""},
        {"x", true, "x"},
        {" ", true, " "},
        {"/a:/b", true, "/a:/b"},
    };
    // Each row sets or unsets the variable itself, so rows do not depend on what an earlier one
    // left behind. A single blank is a value; only the empty string is treated like an unset
    // variable.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? std::string("value '") + row.value + "'" : "unset");
        if (row.value)
            ::setenv(kVariable, row.value, 1);
        else
            ::unsetenv(kVariable);
        // A leftover value makes it visible that a failed lookup clears the output, since those
        // rows expect "" and not "stale".
        std::string out = "stale";
        EXPECT_EQ(pal::getenv(kVariable, out), row.found);
        EXPECT_EQ(out, row.out);
    }
    ::unsetenv(kVariable);
}

TEST(PalToInt, StrtolTakenAsInt32) {
    // Leading blanks and a sign are accepted, and parsing stops at the first other character, so
    // "12abc" gives 12 and "abc" gives 0 without any error. 4294967297 is 2^32 + 1, of which the
    // low 32 bits are 1.
    struct Row {
        const char* text;
        int value;
    } rows[] = {
        {"42", 42},          {"  -7", -7},   {"+5", 5},
        {"12abc", 12},       {"abc", 0},     {"", 0},
        {"2147483647", INT_MAX},             {"-2147483648", INT_MIN},
        {"4294967297", 1},  // only the low 32 bits are kept
        {"010", 10},        // decimal, never octal
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("'") + row.text + "'");
        EXPECT_EQ(pal::to_int(row.text), row.value);
    }
}

TEST(PalErrorText, StatusCodeAsUnsignedHex) {
    // The code is printed without padding, 16 as 0x10, and negative values appear as their 32-bit
    // pattern, -1 as 0xffffffff. Prefix and suffix are attached with nothing added between.
    struct Row {
        const char* prefix;
        int code;
        const char* suffix;
        const char* text;
    } rows[] = {
        {"status:", 0, "", "status:0x0"},
        {"", 255, "!", "0xff!"},
        {"", 16, "", "0x10"},
        {"", INT_MAX, "", "0x7fffffff"},
        {"s:", -1, "", "s:0xffffffff"},
        {"s:", static_cast<int>(0x80004005u), "", "s:0x80004005"},
        {"", INT_MIN, "", "0x80000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(pal::to_error_string_with_status_code(row.prefix, row.code, row.suffix),
                  row.text);
    }
    EXPECT_EQ(pal::to_error_string(ENOENT), ::strerror(ENOENT));
}

TEST(PalPaths, DirectoryAppendAndBuild) {
    // The result is the text before the last slash. A trailing slash is therefore all that "a/b/"
    // loses, "/a" gives an empty string and not "/", and a name without a slash gives an empty
    // string too.
    struct Dir {
        const char* path;
        const char* directory;
    } dirs[] = {
        {"/a/b/c", "/a/b"}, {"/a", ""}, {"a", ""}, {"/", ""}, {"a/b/", "a/b"}, {"", ""},
    };
    for (const Dir& row : dirs) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(pal::path_get_directory(row.path), row.directory);
    }

    // A separator is inserted unless the path is empty, without checking for one that is already
    // there: "a/" and "b" give "a//b", and an empty part still leaves "a/".
    struct Append {
        const char* path;
        const char* part;
        const char* result;
    } appends[] = {
        {"", "x", "x"}, {"/a", "b", "/a/b"}, {"a/", "b", "a//b"}, {"/", "b", "//b"}, {"a", "", "a/"},
    };
    for (const Append& row : appends) {
        SCOPED_TRACE(std::string(row.path) + " + " + row.part);
        std::string path = row.path;
        pal::path_append(path, row.part);
        EXPECT_EQ(path, row.result);
    }

    EXPECT_EQ(pal::build_path(std::string("/rt")), "/rt");
    EXPECT_EQ(pal::build_path(std::string("/rt"), std::string("libcoreclr.so")),
              "/rt/libcoreclr.so");
    EXPECT_EQ(pal::build_path(std::string("a"), std::string("b"), std::string("c")), "a/b/c");
    // An empty first piece adds no leading slash, so a bare library name does not turn into a path
    // below the file system root.
    EXPECT_EQ(pal::build_path(std::string(""), std::string("lib.so")), "lib.so");
}

TEST(PalJoin, SeparatorAndUniqueness) {
    using List = std::vector<std::string>;
    // With `unique` set, the first occurrence keeps its place and later ones are dropped even when
    // they are not neighbours: a, b, a becomes "a:b". An empty item still gets its separator,
    // which gives ":b".
    struct Row {
        List items;
        bool unique;
        const char* text;
    } rows[] = {
        {{}, false, ""},
        {{"a"}, false, "a"},
        {{"a", "b", "a"}, false, "a:b:a"},
        {{"a", "b", "a"}, true, "a:b"},
        {{"", "b"}, false, ":b"},
        {{"a", "a", "a"}, true, "a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(pal::join(row.items, ':', row.unique), row.text);
    }
}

TEST(PalFileExists, FilesAndDirectoriesCount) {
    TempDir tmp;
    touch(tmp / "file");
    fs::create_directory(tmp / "dir");
    // The link exists but its target does not. The check follows links, so it reports false just
    // as for the absent file.
    fs::create_symlink(tmp / "missing", tmp / "dangling");
    EXPECT_TRUE(pal::is_file_exists(tmp / "file"));
    EXPECT_TRUE(pal::is_file_exists(tmp / "dir"));
    EXPECT_FALSE(pal::is_file_exists(tmp / "missing"));
    EXPECT_FALSE(pal::is_file_exists(tmp / "dangling"));
    // A path that goes through a regular file is answered with false as well, not with an error.
    EXPECT_FALSE(pal::is_file_exists(tmp / "file/below"));
}

TEST(PalEntryPoint, ReadsThisExecutable) {
    const std::string exe = pal::get_entry_point_exe();
    // Both sides are absolute paths with links resolved. program_invocation_name may be relative,
    // so this works only while the working directory is the one the test was started from.
    EXPECT_EQ(exe, fs::canonical(program_invocation_name).string());
    // The string must end with the path itself, without NUL bytes left over from a read buffer.
    EXPECT_EQ(exe.find('\0'), std::string::npos);
}

TEST(PalAppFolders, DirectoriesInListingOrder) {
    TempDir tmp;
    // The hidden folder counts like the others, while the plain file and the link to a directory
    // created below must not show up.
    for (const char* name : {"b", "a", "c", ".hidden"})
        fs::create_directory(tmp / name);
    touch(tmp / "file");
    fs::create_directory_symlink(tmp / "a", tmp / "link");

    std::vector<std::string> expected = {"keep"};
    for (const auto& name : listed_subdirectories(tmp.path()))
        expected.push_back(tmp / name);
    // One kept entry and four folders. This checks the listing helper itself; if it returned
    // nothing, the comparison below would prove much less.
    ASSERT_EQ(expected.size(), 5u);

    std::vector<std::string> out = {"keep"};  // appended to, never cleared
    pal::get_app_folders(tmp.path(), false, out);
    EXPECT_EQ(out, expected);

    // A trailing separator is not doubled.
    out.clear();
    pal::get_app_folders(tmp.path() + "/", false, out);
    // `out` was cleared before this call, so the "keep" entry at the front no longer belongs in
    // the expectation.
    expected.erase(expected.begin());
    EXPECT_EQ(out, expected);

    out = {"keep"};
    // A directory that cannot be opened leaves the list as it was and raises nothing.
    pal::get_app_folders(tmp / "missing", false, out);
    EXPECT_EQ(out, std::vector<std::string>{"keep"});
}

TEST(PalAppFolders, DebugTakesDebugSubfolders) {
    TempDir tmp;
    // Parents come before children because create_directory makes one level only.
    for (const char* name : {"a", "a/debug", "b", "b/release", "c"})
        fs::create_directory(tmp / name);
    touch(tmp / "c/debug");  // a plain file named debug qualifies as well

    std::vector<std::string> expected;
    for (const auto& name : listed_subdirectories(tmp.path()))
        if (name != "b")
            expected.push_back(tmp / name + "/debug");

    std::vector<std::string> out;
    pal::get_app_folders(tmp.path(), true, out);
    EXPECT_EQ(out, expected);
}

TEST(PalNetcorePath, HighestQualifyingVersion) {
    const char kFile[] = "libwrap.so";
    struct Folder {
        const char* name;
        bool holds_file;
    };
    // Versions are compared as numbers, so 10.0 beats 6.1 and 6.10 beats 6.9, although text order
    // says otherwise. A higher folder without the file is passed over for the next lower one. In
    // the row on malformed names the only valid folder is 1.0, so a name wrongly read as version 6
    // would win and show up.
    struct Row {
        const char* name;
        std::vector<Folder> folders;
        const char* chosen;  // nullptr: none qualifies
    } rows[] = {
        {"numeric order",
         {{"netcore3.1", true}, {"netcore10.0", true}, {"netcore6.0", true}, {"netcore6.1", true}},
         "netcore10.0"},
        {"highest lacks the file",
         {{"netcore3.1", true}, {"netcore10.0", false}, {"netcore6.0", true}, {"netcore6.1", true}},
         "netcore6.1"},
        {"only the lowest holds it",
         {{"netcore3.1", true}, {"netcore10.0", false}, {"netcore6.0", false}},
         "netcore3.1"},
        {"numeric minor", {{"netcore6.9", true}, {"netcore6.10", true}}, "netcore6.10"},
        {"largest int", {{"netcore10.0", true}, {"netcore2147483647.0", true}},
         "netcore2147483647.0"},
        {"malformed names ignored",
         {{"netcore1.0", true}, {"netcore6", true}, {"netcore6.0.1", true}, {"netcore.6", true},
          {"netcore6.", true}, {"netcore6.x", true}, {"net6.0", true}, {"Netcore6.0", true},
          {"netcore-7.0", true}, {"netcore99999999999.0", true}, {"netcore2147483648.0", true},
          {"netcore6.99999999999", true}},
         "netcore1.0"},
        {"nothing qualifies", {{"netcore6", true}, {"netcore6.0", false}, {"lib", true}}, nullptr},
        {"empty", {}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir tmp;
        for (const Folder& folder : row.folders) {
            fs::create_directory(tmp / folder.name);
            if (folder.holds_file)
                touch(tmp / folder.name + "/" + kFile);
        }
        // Unlike pal::getenv, a failed search leaves the output alone, and this marker shows it.
        std::string out = "untouched";
        const bool found = pal::get_major_netcore_path(tmp.path(), kFile, out);
        EXPECT_EQ(found, row.chosen != nullptr);
        EXPECT_EQ(out, row.chosen ? tmp / row.chosen : "untouched");
    }
}

TEST(PalNetcorePath, OnlyRealDirectoriesCount) {
    TempDir tmp;
    // The store lies outside the searched root, so its library can be reached only through the
    // link. As netcore9.0 it would beat 3.0 if links were followed.
    fs::create_directory(tmp / "store");
    touch(tmp / "store/libwrap.so");
    fs::create_directory(tmp / "root");
    fs::create_directory(tmp / "root/netcore3.0");
    touch(tmp / "root/netcore3.0/libwrap.so");
    fs::create_directory_symlink(tmp / "store", tmp / "root/netcore9.0");  // skipped
    // Higher than 3.0 too, but a plain file and so no candidate.
    touch(tmp / "root/netcore8.0");                                       // a file

    std::string out;
    ASSERT_TRUE(pal::get_major_netcore_path(tmp / "root", "libwrap.so", out));
    EXPECT_EQ(out, tmp / "root/netcore3.0");

    // A trailing separator is not doubled.
    ASSERT_TRUE(pal::get_major_netcore_path(tmp / "root/", "libwrap.so", out));
    EXPECT_EQ(out, tmp / "root/netcore3.0");

    out = "untouched";
    // A root that does not exist counts as "nothing found": the result is false and the output
    // keeps its value.
    EXPECT_FALSE(pal::get_major_netcore_path(tmp / "missing", "libwrap.so", out));
    EXPECT_EQ(out, "untouched");
}

TEST(NetcoreVersionParser, TryParse) {
    // Leading zeros are accepted and read as decimal, so 06.007 is 6.7. A sign, a blank, a third
    // part or text before the prefix makes the name invalid, and 2147483648, one above the int
    // range, is rejected and does not wrap around.
    struct Row {
        const char* name;
        bool parsed;
        int major;
        int minor;
    } rows[] = {
        {"netcore6.0", true, 6, 0},
        {"netcore10.12", true, 10, 12},
        {"netcore06.007", true, 6, 7},
        {"netcore2147483647.2147483647", true, INT_MAX, INT_MAX},
        {"netcore6", false, 0, 0},
        {"netcore6.0.1", false, 0, 0},
        {"netcore.6", false, 0, 0},
        {"netcore6.", false, 0, 0},
        {"netcore6.x", false, 0, 0},
        {"netcore+6.0", false, 0, 0},
        {"netcore 6.0", false, 0, 0},
        {"net6.0", false, 0, 0},
        {"xnetcore6.0", false, 0, 0},
        {"netcore", false, 0, 0},
        {"", false, 0, 0},
        {"netcore2147483648.0", false, 0, 0},
        {"netcore99999999999.0", false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from -1 means a parse that reports success without storing the numbers is
        // noticed, since the accepted rows expect values of 0 or more.
        NetcoreVersion version(-1, -1);
        EXPECT_EQ(try_parse(row.name, version), row.parsed);
        if (row.parsed) {
            EXPECT_EQ(version.major, row.major);
            EXPECT_EQ(version.minor, row.minor);
        }
    }
    // A NUL inside the name ends it.
    NetcoreVersion version;
    // The explicit length of 11 gets the NUL and the ".0" behind it into the string. Only
    // "netcore6" is considered, and without a minor number it is refused.
    EXPECT_FALSE(try_parse(std::string("netcore6\0.0", 11), version));
}

TEST(NetcoreVersionParser, OrderingIsByMajorThenMinor) {
    EXPECT_TRUE(NetcoreVersion(6, 1) < NetcoreVersion(10, 0));
    EXPECT_TRUE(NetcoreVersion(6, 0) < NetcoreVersion(6, 1));
    // Equal versions are not less than each other, which a strict ordering needs before standard
    // sorting or searching for a maximum can rely on it.
    EXPECT_FALSE(NetcoreVersion(6, 1) < NetcoreVersion(6, 1));
    EXPECT_FALSE(NetcoreVersion(7, 0) < NetcoreVersion(6, 9));
    // The folder text plays no part here: "z" comes after "a", but 3.1 is still below 5.0.
    EXPECT_TRUE((NetcoreFolder{{3, 1}, "z"} < NetcoreFolder{{5, 0}, "a"}));
}

TEST(NetcoreVersionParser, SplitAndParseInt) {
    // Exactly one dot is required, but the halves may be empty, so "." and ".b" are split
    // successfully. An empty half is refused only by try_parse_int, which returns false for "".
    struct SplitRow {
        const char* text;
        bool ok;
        const char* first;
        const char* second;
    } splits[] = {
        {"a.b", true, "a", "b"}, {"6.10", true, "6", "10"}, {".b", true, "", "b"},
        {".", true, "", ""},     {"ab", false, "", ""},     {"a.b.c", false, "", ""},
        {"", false, "", ""},
    };
    for (const SplitRow& row : splits) {
        SCOPED_TRACE(std::string("split '") + row.text + "'");
        std::string parts[2];
        EXPECT_EQ(split(row.text, parts), row.ok);
        if (row.ok) {
            EXPECT_EQ(parts[0], row.first);
            EXPECT_EQ(parts[1], row.second);
        }
    }

    // Only digits are accepted, so blanks, signs and trailing letters fail, in contrast to
    // pal::to_int, which skips or ignores them. Values above INT_MAX fail too, however long the
    // text is.
    struct IntRow {
        const char* text;
        bool ok;
        int value;
    } ints[] = {
        {"0", true, 0},          {"007", true, 7},       {"2147483647", true, INT_MAX},
        {"2147483648", false, 0}, {"99999999999999999999", false, 0},
        {"", false, 0},          {"-1", false, 0},       {"+1", false, 0},
        {" 1", false, 0},        {"1 ", false, 0},       {"1a", false, 0},
    };
    for (const IntRow& row : ints) {
        SCOPED_TRACE(std::string("int '") + row.text + "'");
        int value = -99;
        EXPECT_EQ(try_parse_int(row.text, value), row.ok);
        if (row.ok) {
            EXPECT_EQ(value, row.value);
        }
    }
}

TEST(StrUtils, DigitStringsAndSubstr) {
    // An empty string does not count as a digit string. The whole length is examined, so a NUL
    // after the 1 makes the text invalid and does not end it early.
    struct DigitRow {
        std::string text;
        bool digits;
    } digits[] = {
        {"0123456789", true}, {"7", true},   {"", false},  {"12a", false},
        {"-1", false},        {"1.0", false}, {std::string("1\0", 2), false},
        {"\xd9\xa1", false},  // a non-ASCII digit
    };
    for (const DigitRow& row : digits) {
        SCOPED_TRACE("'" + row.text + "'");
        EXPECT_EQ(cxxaw_isdigitstr(row.text), row.digits);
    }

    // The length must be given, or the string would end at the embedded NUL and hold only "ab".
    const std::string with_nul("ab\0cd", 5);
    // The result stops at the first NUL found from `position` on: starting at 0 gives "ab", at 2,
    // on the NUL itself, nothing, and at 3 "cd". A count that is too large is cut to what is left,
    // and a position equal to the length gives an empty string.
    struct SubRow {
        std::string text;
        size_t position;
        size_t count;
        const char* result;
    } subs[] = {
        {"hello", 1, 3, "ell"},          {"hello", 2, std::string::npos, "llo"},
        {"hello", 0, 0, ""},             {"hello", 5, 2, ""},
        {"hello", 3, 99, "lo"},          {with_nul, 0, std::string::npos, "ab"},
        {with_nul, 3, std::string::npos, "cd"}, {with_nul, 2, 3, ""},
    };
    for (const SubRow& row : subs) {
        SCOPED_TRACE("'" + row.text + "' from " + std::to_string(row.position));
        EXPECT_EQ(cxxaw_substr(row.text, row.position, row.count), row.result);
    }
}

TEST(HostExceptions, WhatForms) {
    const std::string enoent = ::strerror(ENOENT);
    // The argument order selects the form. Code first keeps the text as given; message first
    // appends ": " and the system's description of the code. A code of 0 adds nothing, and an
    // empty message leaves the description without the ": " in front.
    struct Row {
        const char* name;
        BaseException error;
        std::string what;
        unsigned code;
    } rows[] = {
        {"text", BaseException(std::string("text")), "text", 0},
        {"code and text", BaseException(ENOENT, "text"), "text", ENOENT},
        {"message, code 0", BaseException(std::string("message"), 0u), "message", 0},
        {"message and code", BaseException(std::string("message"), ENOENT),
         "message: " + enoent, ENOENT},
        {"empty message and code", BaseException(std::string(), ENOENT), enoent, ENOENT},
        {"code alone", BaseException(ENOENT), enoent, ENOENT},
        {"nothing", BaseException(0u), "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Calling through the standard base class checks that what() is properly overridden, as a
        // handler for std::exception would see it.
        const std::exception& base = row.error;
        EXPECT_EQ(base.what(), row.what);
        EXPECT_EQ(row.error.error_code(), row.code);
        // On two char pointers EXPECT_EQ compares addresses and not text, so this fails if the
        // second call returns a different buffer.
        EXPECT_EQ(base.what(), base.what());  // built once, then cached
    }
}

TEST(HostExceptions, HostExceptionKeepsTheGivenText) {
    // The value does not fit a positive int; the cast yields the negative status that the runtime
    // functions return.
    const int status = static_cast<int>(0x80004005u);
    try {
        throw HostException(static_cast<unsigned>(status),
                            pal::to_error_string_with_status_code(
                                "coreclr_initialize failed - status:", status, ""));
    } catch (const BaseException& error) {
        // The text already contains the status, and with the code passed first nothing is appended
        // to it. The code is still available separately as an unsigned number.
        EXPECT_STREQ(error.what(), "coreclr_initialize failed - status:0x80004005");
        EXPECT_EQ(error.error_code(), 0x80004005u);
    }
    // Message first selects the other form, showing that HostException supports both constructors
    // of its base.
    const HostException formed(std::string("message"), ENOENT);
    EXPECT_EQ(std::string(formed.what()), std::string("message: ") + ::strerror(ENOENT));
}

TEST(HostEnvironmentText, MissingMethodMessage) {
    // Codes appear in signed decimal: 0x80131513 is 2148734227 unsigned, and subtracting 2^32
    // gives -2146233069. The same status in a domain failure would be printed in hexadecimal.
    struct Row {
        int code;
        const char* shown;
    } rows[] = {
        {static_cast<int>(0x80131513u), "-2146233069"},
        {INT_MIN, "-2147483648"},
        {-1, "-1"},
        {0, "0"},
        {42, "42"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(missing_method_error_message("WrpInterop.Korvex.Tessaline",
                                               "Korvex.Marlux.Interop.ExchangeHost",
                                               "FreeInstance", row.code),
                  std::string("While initializing the host for the "
                              "'Korvex.Marlux.Interop.ExchangeHost "
                              "(Assembly=WrpInterop.Korvex.Tessaline)' type, an error occurred - "
                              "Method 'FreeInstance' not found (error=") +
                      row.shown + ")");
    }
}

TEST(HostEnvironmentText, MissingMethodMessageWithoutAssembly) {
    // The object service used before the exchange service was bound.
    EXPECT_EQ(missing_method_error_message(nullptr, "Korvex.Marlux.Interop.ObjectHost",
                                           "ToStringOfObj", -1),
              "While initializing the host for the 'Korvex.Marlux.Interop.ObjectHost "
              "(Assembly=)' type, an error occurred - Method 'ToStringOfObj' not found "
              "(error=-1)");
}

TEST(HostEnvironmentFolders, CompleteAppendsOnlyNewDirectory) {
    using List = std::vector<std::string>;
    // A directory already in the list keeps its position, even in the middle, and is not moved to
    // the end. "/rt/" and "/rt" name the same folder but differ as text, so both stay.
    struct Row {
        List folders;
        const char* directory;
        List result;
    } rows[] = {
        {{"/app"}, "/rt", {"/app", "/rt"}},
        {{"/app"}, "/app", {"/app"}},
        {{"/a", "/rt", "/b"}, "/rt", {"/a", "/rt", "/b"}},
        {{}, "/rt", {"/rt"}},
        {{"/rt/"}, "/rt", {"/rt/", "/rt"}},  // compared as strings
    };
    // The row is taken by non-const reference because the call changes its folder list in place.
    for (Row& row : rows) {
        SCOPED_TRACE(row.directory);
        HostEnvironment::complete_app_folders(row.folders, row.directory);
        EXPECT_EQ(row.folders, row.result);
    }
}

#ifdef HOST_PROBE_MODULE
TEST(DynamicLibraryLoad, FirstLoadThenExisting) {
    // Declared before the library objects, so it is destroyed after them and the file is still
    // there while they are released.
    TempDir tmp;
    const std::string path = tmp / "libsample.so";
    // A private copy under a fresh path, so nothing in this process has loaded it before; the
    // first-load check below depends on that.
    fs::copy_file(HOST_PROBE_MODULE, path);

    DynamicLibrary first = DynamicLibrary::load(path, "libsample.so");
    ASSERT_NE(first.handle(), nullptr);
    EXPECT_TRUE(first.is_first_load());

    DynamicLibrary again;
    // The library is already in the process, so the loader returns the same handle and the flag
    // records that this object did not bring it in.
    ASSERT_TRUE(DynamicLibrary::try_load(path, "libsample.so", again));
    EXPECT_FALSE(again.is_first_load());
    EXPECT_EQ(again.handle(), first.handle());

    // Moving hands over the handle and the first-load flag.
    DynamicLibrary moved;
    moved = std::move(first);
    // Reading the moved-from object is intended here: its handle must be null, so that only one
    // object is left to close the library.
    EXPECT_EQ(first.handle(), nullptr);
    EXPECT_TRUE(moved.is_first_load());
    EXPECT_TRUE(moved.free());
    EXPECT_EQ(moved.handle(), nullptr);
    // The first free() reset the handle, so a repeated call finds nothing to close and says so by
    // returning false.
    EXPECT_FALSE(moved.free());

    // A library marked never to be closed keeps its handle.
    again.set_can_free(false);
    // free() reports success although the library stays open, so its return value alone does not
    // tell whether the handle is gone.
    EXPECT_TRUE(again.free());
    EXPECT_NE(again.handle(), nullptr);
}

TEST(DynamicLibraryLoad, MissingLibraryThrows) {
    TempDir tmp;
    try {
        // load() throws where try_load() returns false for the same absent file. The exception
        // text is fixed and does not name the path, and the start-up scenarios expect the same
        // words when the wrapper cannot be found.
        DynamicLibrary::load(tmp / "libabsent.so", "libabsent.so");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "DynamicLibrary::load");
    }
    DynamicLibrary library;
    EXPECT_FALSE(DynamicLibrary::try_load(tmp / "libabsent.so", "libabsent.so", library));
    // After a failed attempt the object is still empty and its first-load flag unset, so nothing
    // has to be released.
    EXPECT_EQ(library.handle(), nullptr);
    EXPECT_FALSE(library.is_first_load());
}
#endif
