#pragma once
// A headless window whose mouse and key messages go to the top-level
// controls of a dialog double, as the dialog does, with a scratch program
// folder for the images and the resource index that the layouts name, and
// helpers to paint controls into a pixel canvas.

#include <memory>
#include <string>
#include <vector>

#include "support/ControlTestDoubles.h"
#include "support/HeadlessTest.h"
#include "support/PixelCanvas.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DrawingBudget.h"

namespace testsupport {

class ControlWindowTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes xml/resource.xml with the entries (skins, strings, fonts).
    void WriteIndex(const std::string& entries);
    // Builds the layout's controls in the dialog double.
    CControlBase* Load(const wchar_t* xml, const wchar_t* name);
    // Deletes the controls built so far, so that a table of cases can load
    // one layout per case.
    void ClearLayout();
    // The screen point of a dialog point.
    POINT Screen(int x, int y) const { return POINT{kLeft + x, kTop + y}; }
    // Paints the control (its cache and the shown frame) into the canvas,
    // whose origin is the dialog's.
    static void Paint(CControlBase* control, test::PixelCanvas& canvas);
    // All that the window's kept pictures may take, from the budget of
    // `owner` (null: where a control without a window is charged): holding
    // it lets go of every picture kept there.
    CDrawingBudget::Grant TakeAllKept(HWND owner) const;
    // The messages the handler received for a control name, in order.
    std::vector<UINT> MessagesOf(const std::wstring& name) const;
    // The events of that message the handler received, in order: those of
    // the named control, or of every control when no name is given.
    std::vector<RecordedEvent> EventsOf(UINT message, const wchar_t* name = nullptr) const;

    static constexpr int kLeft = 100;
    static constexpr int kTop = 100;

    ToolkitProgramFolder m_folder;
    MessageLog m_log;
    TestWindow m_window{"dlg", &m_log};
    HWND m_hwnd = nullptr;
    RecordingHandler m_handler;
    std::unique_ptr<TestDialog> m_dialog;
};

}  // namespace testsupport
