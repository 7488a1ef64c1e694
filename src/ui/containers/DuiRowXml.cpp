/*
 * Reads row attributes from XML nodes and turns them into strings, colours, image references and
 * fonts, with a neutral result where an attribute is missing.
 */
#include "ui/containers/DuiRowXml.h"

#include "core/color/Color.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiFontInfo.h"
#include "ui/toolkit/DuiSystem.h"

namespace DuiRowXml {

CString Attr(DuiXmlNode node, const wchar_t* name) {
    const DuiXmlNode attribute = node.Attribute(name);
    return attribute.IsValid() ? CString(attribute.Value()) : CString();
}

CString Substituted(const CString& text) {
    // ParseDuiString edits its argument in place, so it works on a copy and the caller's text
    // stays as it was.
    CString result = text;
    ParseDuiString(result);
    return result;
}

DWORD ArgbAttribute(DuiXmlNode node, const wchar_t* name) {
    const CString value = Attr(node, name);
    return value.IsEmpty() ? 0 : ParseColor(value, 0).GetColor();
}

void SplitRowImage(const CString& value, CString& file, int& index) {
    file.Empty();
    index = -1;
    CString resolved = value;
    // A skin reference that cannot be resolved leaves the empty file and -1 set above. Otherwise a
    // dot decides: "row.png" is a file, "3" is frame 3.
    if (resolved.Find(L"skin:") == 0 && !DuiSystem::ResolveImageReference(value, resolved)) {
        return;
    }
    if (resolved.Find(L'.') >= 0) {
        file = resolved;
    } else if (!resolved.IsEmpty()) {
        index = _wtoi(resolved.GetString());
    }
}

bool ReadTitleFont(const CString& value, CString& face, int& size, int& style) {
    DuiFontInfo info;
    if (value.IsEmpty() || !DuiSystem::Instance()->GetFontInfo(value, info)) {
        return false;
    }
    face = DuiSystem::GetDefaultFont(info.strFont);
    size = info.nSize;
    style = info.nStyle;
    return true;
}

}  // namespace DuiRowXml
