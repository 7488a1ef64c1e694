#pragma once
// Text bound for a log line, made safe to write as one line: every control
// character (C0, DEL, C1, and the Unicode line and paragraph separators)
// becomes a visible escape, so that no text from outside (a server reply, a
// file name, a file) can end a line or forge the lines after it. A
// backslash stays as it is; paths read better so.

#include <string>
#include <string_view>

// Whether the text holds a character EscapeLogText would change.
bool NeedsLogEscape(std::wstring_view text);
// "\r", "\n", "\t", "\0", "\xHH" or "\uHHHH" in place of each control character.
std::wstring EscapeLogText(std::wstring_view text);
