// The colour markup of a text control's title ("<#RRGGBB>", "<#AARRGGBB>",
// "<key:token>"), split into coloured runs and laid out at the control's
// width to measure its height.

#include "FuzzSupport.h"
#include "ui/controls/DuiText.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DuiSystem* toolkit = fuzzsupport::NewToolkit();
    (void)toolkit;
    const CString title = fuzzsupport::Text(data, size);
    CControlBase parent(nullptr, nullptr);
    parent.SetRect(0, 0, 300, 200);
    auto* text = new CDuiText(nullptr, &parent);
    parent.AddControl(text);
    text->SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
    text->SetTitleText(title);
    text->GetTextHeight();
    text->SetAttribute(L"title", title, FALSE);
    return 0;
}
