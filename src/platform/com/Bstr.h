#pragma once
// Length-prefixed wide strings as the automation interfaces pass them: the
// pointer addresses the characters, the byte length sits just before them,
// and a terminating zero follows. A BSTR is made and freed only by these
// calls; a null BSTR is the empty string.

#include "platform/base/WinDef.h"

using BSTR = wchar_t*;

// A copy of the zero-terminated text; null for a null text or when memory
// runs out.
BSTR SysAllocString(const wchar_t* text);
// A copy of the first `length` characters (null text: that many zeros).
BSTR SysAllocStringLen(const wchar_t* text, UINT length);
// Frees a BSTR; null is ignored.
void SysFreeString(BSTR text);
// The length in characters; 0 for null.
UINT SysStringLen(BSTR text);
