#pragma once
// Reading the rows and items of the row controls (the list, the tree and the
// grid) from their XML elements. UI thread only.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "ui/toolkit/DuiXmlNode.h"

namespace DuiRowXml {

// The attribute's text, empty when the element has no such attribute.
CString Attr(DuiXmlNode node, const wchar_t* name);

// The text after the toolkit's string substitution.
CString Substituted(const CString& text);

// The attribute as a colour, 0 when it is absent or empty.
DWORD ArgbAttribute(DuiXmlNode node, const wchar_t* name);

// A row image value: a file (kept in `file`) or a frame index of the
// control's strip (else -1).
void SplitRowImage(const CString& value, CString& file, int& index);

}  // namespace DuiRowXml
