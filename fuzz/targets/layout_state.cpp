// A stored layout state (JSON): parsed and handed to a dialog whose body
// holds nested named panels, each of which looks up its own member.

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

CDlgBase* StateDialog() {
    // Built on the first call and kept for the whole process, so every input loads its state into
    // the same dialog.
    static CDlgBase* dialog = [] {
        fuzzsupport::NewToolkit();
        auto* made = new CDlgBase(102, nullptr, 1);
        made->SetXmlContent(
            L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            L"<dlg name=\"dlg_state\" width=\"400\" height=\"300\"><body>"
            L"<div name=\"left\" pos=\"0,0,200,-0\"><div name=\"inner\" pos=\"0,0,-0,-0\"/></div>"
            L"<div name=\"right\" pos=\"200,0,-0,-0\"/>"
            L"</body></dlg>");
        made->SetModeless(TRUE);
        DuiSystem::AddDuiDialog(made);
        made->Create(102);
        // Lets the work queued by Create finish before any state is loaded.
        fuzzsupport::Headless().RunUntilIdle();
        return made;
    }();
    return dialog;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CDlgBase* dialog = StateDialog();
    rapidjson::Document state;
    // The length is passed because the input has no terminating null.
    state.Parse(reinterpret_cast<const char*>(data), size);
    // Only broken JSON stops here; a valid root that is no object, such as 3 or [], still reaches
    // LoadLayoutState.
    if (state.HasParseError()) {
        return 0;
    }
    dialog->LoadLayoutState(state);
    rapidjson::Document saved;
    // A new document is null, and members can only be added to an object.
    saved.SetObject();
    dialog->SaveLayoutState(saved, saved.GetAllocator());
    return 0;
}
