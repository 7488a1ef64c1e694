// Files dragged from another program onto a dialog on an X desktop (XDND):
// a dialog that takes files accepts the drag, and the first dropped picture
// becomes its skin; a dialog whose layout switches drops off refuses both
// the drag and the drop.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/window/Window.h"
#include "support/MadeUpImages.h"
#include "support/ToolkitProgramFolder.h"
#include "support/X11DesktopPeers.h"
#include "support/X11DesktopTest.h"
#include "support/XvfbServer.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xlib.h>

namespace {

using testsupport::PumpUntil;

constexpr int kDialogLeft = 200;
constexpr int kDialogTop = 150;

class X11FileDropsX11Test : public testsupport::X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (!DesktopReady()) {
            return;
        }
        m_folder.Write("skins/drop me.PNG", test::AsString(test::MakeSolidPng(40, 30, 0xFFFF0000u)));
        m_folder.Write("notes.txt", "not a picture");
    }
    void TearDown() override {
        m_source.reset();  // it speaks on the peer's connection
        X11DesktopTest::TearDown();
    }

    // A shown dialog of a toolkit whose "enableDragFile" is `mode`.
    CDlgBase* OpenDialog(const std::string& mode) {
        m_folder.Write("xml/resource.xml",
                       "<?xml version=\"1.0\"?><root><res type=\"cfg\" name=\"enableDragFile\" "
                       "value=\"" +
                           mode + "\"/></root>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(
            L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\"/>", nullptr, L"", FALSE);
        if (dialog == nullptr) {
            return nullptr;
        }
        SetWindowPos(dialog->GetSafeHwnd(), nullptr, kDialogLeft, kDialogTop, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        dialog->ShowWindow(SW_SHOW);
        const HWND hwnd = dialog->GetSafeHwnd();
        return PumpUntil([&] { return m_x11->IsShownOnScreen(hwnd); }) ? dialog : nullptr;
    }

    // The file URIs of the list: one that names no local file, a text file
    // and the picture, whose name needs percent-encoding.
    std::string UriList() const {
        return "# dragged from a file manager\r\nhttp://example.invalid/a.png\r\nfile://" +
               m_folder.Native("notes.txt") + "\r\nfile://" + m_folder.Native("skins") + "/drop%20me.PNG\r\n";
    }

    // Drags the list over the dialog and drops it; the source's answers are
    // kept in m_source.
    void DragAndDrop(CDlgBase* dialog) {
        const ::Window target = m_x11->NativeWindow(dialog->GetSafeHwnd());
        m_source = std::make_unique<testsupport::TestDragSource>(m_peer, UriList());
        m_source->Enter(target);
        m_source->MoveTo(target, kDialogLeft + 50, kDialogTop + 60);
        ASSERT_TRUE(PumpUntil([&] {
            m_source->Serve();
            return m_source->Accepted().has_value();
        })) << "the move was never answered";
        m_source->Drop(target);
        ASSERT_TRUE(PumpUntil([&] {
            m_source->Serve();
            return m_source->Finished().has_value();
        })) << "the drop was never answered";
    }

    ToolkitProgramFolder m_folder;
    std::unique_ptr<testsupport::TestDragSource> m_source;
};

TEST_F(X11FileDropsX11Test, DroppedPictureBecomesTheSkin) {
    CDlgBase* dialog = OpenDialog("3");
    ASSERT_NE(dialog, nullptr);
    DragAndDrop(dialog);
    EXPECT_EQ(m_source->Accepted(), true);
    EXPECT_EQ(m_source->Finished(), true);
    EXPECT_TRUE(PumpUntil([&] { return dialog->IsBackgroundReady() != FALSE; })) << "the skin never changed";
    EXPECT_EQ(dialog->GetBackgroundSize().cx, 40);
}

TEST_F(X11FileDropsX11Test, DialogWithDropsOffRefusesTheDrag) {
    CDlgBase* dialog = OpenDialog("0");
    ASSERT_NE(dialog, nullptr);
    DragAndDrop(dialog);
    EXPECT_EQ(m_source->Accepted(), false);
    EXPECT_EQ(m_source->Finished(), false);
    testsupport::Pump();
    EXPECT_FALSE(dialog->IsBackgroundReady());
}

}  // namespace
