// The value grammars of layout attributes: colours (both forms and their
// specs), corner sets, shortcut keys, booleans, and on a control inside a
// sized parent the position, size, font and alignment attributes. The whole
// input is one attribute value, given to every grammar in turn.

#include "FuzzSupport.h"
#include "core/color/Color.h"
#include "core/color/ColorRef.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

const wchar_t* const kAttributes[] = {
    L"pos",    L"width",    L"height",          L"menupos",  L"font", L"fontname", L"fontwidth", L"align",
    L"valign", L"ellipsis", L"auto-changeline", L"shortcut", L"show", L"disable",  L"tip-width", L"img-count",
    L"title",  L"pos"};

void ParseValueGrammars(const CString& value) {
    ParseColor(value, 0xFF000000u);
    ParseColorSpec(value, 0xFF000000u);
    ParseColorRef(value);
    ParseColorRefSpec(value);
    ParseHexColor(value);
    HexToInt(value.GetString(), 8);
    ParseCornerFlags(value);
    int key = 0;
    int modifier = 0;
    ParseShortcutKey(value, key, modifier);
    ParseBoolValue(value);
    DuiPosItem items[4];
    const int count = ParsePosText(value, items, 4);
    for (int i = 0; i < count; ++i) {
        ResolvePosItem(items[i], -100, 2000);
    }
}

void SetOnControl(const CString& value) {
    CControlBase parent(nullptr, nullptr);
    parent.SetRect(0, 0, 400, 300);
    auto* control = new CControlBaseFont(nullptr, &parent);
    parent.AddControl(control);
    for (const wchar_t* name : kAttributes) {
        control->SetAttribute(name, value, TRUE);
    }
    control->SetAttribute(L"pos", L"10,10,-10,-10", FALSE);
    parent.SetRect(0, 0, 800, 600);
    parent.OnPositionChange();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DuiSystem* toolkit = fuzzsupport::NewToolkit();
    (void)toolkit;
    const CString value = fuzzsupport::Text(data, size);
    ParseValueGrammars(value);
    SetOnControl(value);
    return 0;
}
