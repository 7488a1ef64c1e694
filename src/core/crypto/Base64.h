#pragma once
// Base64 (standard alphabet, "=" padding, no line breaks) of byte strings.

#include <cstddef>
#include <string>

// Every three bytes become four characters; a final one or two bytes become
// two or three characters followed by "==" or "=".
std::string Base64Encode(const unsigned char* bytes, std::size_t count);

// Reads from the start and stops at the first "=" or at the first character
// outside the alphabet (a line break included); what follows is ignored. A
// final group of two or three characters gives one or two bytes; a single
// leftover character gives nothing.
std::string Base64Decode(const std::string& text);
