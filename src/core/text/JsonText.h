#pragma once
// JSON object text from a map of loosely typed values, as the shell builds
// request bodies and stored records.
//
// Taken value types: CString, const wchar_t*, int, long, std::vector<CString>,
// std::vector<unsigned char> (as numbers) and a nested JsonValueMap. A member
// that is empty or holds any other type is left out. Members are written in
// ascending order of their keys' UTF-16 code units; strings are escaped.

#include <map>

#include <boost/any.hpp>

#include "platform/string/String.h"

using JsonValueMap = std::map<CString, boost::any>;

// "{", the members, "}".
CString MakeJsonText(const JsonValueMap& values);

// Appends the members, separated by ",", without the braces.
void AppendJsonMembers(const JsonValueMap& values, CString& out);
