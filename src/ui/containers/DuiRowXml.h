#pragma once
// Reading the attributes of the row controls (the list, the tree and the
// grid) and of their rows and items from XML. UI thread only.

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

// The "font-title" value: a font of the toolkit's font table, stored as
// face, size and style. False, with nothing stored, for an empty or unknown
// name.
bool ReadTitleFont(const CString& value, CString& face, int& size, int& style);

}  // namespace DuiRowXml
