#pragma once
// The C runtime's and the shell API's text-to-number and case-insensitive
// comparison calls, with their Windows results.

#include "platform/base/WinDef.h"

// Leading white space, an optional sign, decimal digits; clamps to the int
// range on overflow; 0 when there are no digits.
int _wtoi(const wchar_t* text);
long _wtol(const wchar_t* text);
LONGLONG _wtoi64(const wchar_t* text);
LONGLONG _atoi64(const char* text);
double _wtof(const wchar_t* text);
// As _wtoi, but overflow wraps as the shell API's accumulation does.
int StrToIntW(const wchar_t* text);

inline int _ttoi(const wchar_t* text) { return _wtoi(text); }
inline double _ttof(const wchar_t* text) { return _wtof(text); }
inline int StrToInt(const wchar_t* text) { return StrToIntW(text); }

int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, std::size_t count);
