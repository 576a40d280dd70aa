// Parsing of runtime directory names such as "netcore6.0".
#pragma once

#include <string>

#include "netcore_version.h"

bool try_parse(const std::string& name, NetcoreVersion& version);
bool split(const std::string& text, std::string parts[2]);
bool try_parse_int(const std::string& text, int& value);
