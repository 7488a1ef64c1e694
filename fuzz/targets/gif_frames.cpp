// The GIF frame walker of the animated-image control: the blocks of a GIF
// are walked, every frame becomes a stand-alone GIF that is decoded on its
// own, and the animation is ticked through its frames.

#include "FuzzSupport.h"
#include "ui/controls/DuiAnimateImage.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DuiSystem* toolkit = fuzzsupport::NewToolkit();
    (void)toolkit;
    fuzzsupport::WriteProgramFile("skins/fuzz.gif", data, size);
    CControlBase parent(nullptr, nullptr);
    parent.SetRect(0, 0, 200, 200);
    auto* image = new CDuiAnimateImage(nullptr, &parent);
    parent.AddControl(image);
    image->SetAttribute(L"pos", L"0,0,100,100", TRUE);
    image->LoadGif(L"skins\\fuzz.gif");
    image->SetAttribute(L"run", L"1", FALSE);
    for (int tick = 0; tick < 64; ++tick) {
        image->OnControlTimer();
    }
    return 0;
}
