#pragma once
// Parsing JSON text that comes from outside the program (server replies,
// saved files) into a document, bounded in nesting depth.
//
// The parse runs without recursion and refuses a text nested deeper than
// kMostJsonDepth arrays and objects, so neither the parse nor any later walk
// of the document (writing it back, copying it) can exhaust the stack. A
// refused or malformed text leaves the document null.

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

// Far above any reply or file the program reads (they nest a few levels).
inline constexpr int kMostJsonDepth = 256;

// Whether the text parsed as one JSON value within the depth bound.
bool ParseJsonText(rapidjson::Document& document, const char* text, std::size_t length);
bool ParseJsonText(rapidjson::Document& document, const std::string& text);
