#pragma once
// JSON object text from a map of loosely typed values, as the shell builds
// request bodies and stored records.
//
// Taken value types: CString, const wchar_t*, int, long, std::vector<CString>,
// std::vector<unsigned char> (as numbers) and a nested JsonValueMap. A member
// that is empty or holds any other type is left out. Members are written in
// ascending order of their keys' UTF-16 code units; strings are escaped.

#include <cstddef>
#include <map>
#include <string>

#include <rapidjson/document.h>
#include <boost/any.hpp>

#include "platform/string/String.h"

using JsonValueMap = std::map<CString, boost::any>;

// "{", the members, "}".
CString MakeJsonText(const JsonValueMap& values);

// Appends the members, separated by ",", without the braces.
void AppendJsonMembers(const JsonValueMap& values, CString& out);

// Parsing JSON text that comes from outside the program (server replies,
// saved files) into a document, bounded in nesting depth.
//
// The parse stops at the first array or object nested deeper than
// kMostJsonDepth, so neither the parse (which recurses once a level) nor any
// later walk of the document (writing it back, copying it) can exhaust the
// stack. A refused or malformed text leaves the document null.

// Far above any reply or file the program reads (they nest a few levels).
inline constexpr int kMostJsonDepth = 256;

// Whether the text parsed as one JSON value within the depth bound.
bool ParseJsonText(rapidjson::Document& document, const char* text, std::size_t length);
bool ParseJsonText(rapidjson::Document& document, const std::string& text);
