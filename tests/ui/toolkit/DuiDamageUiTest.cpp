// Repaint requests are served by the paint that follows them: whatever a
// burst of requests leaves on screen is what a repaint of every control
// shows, also where a control drawn later renders over the one that asked.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/HeadlessTest.h"
#include "platform/display/Surface.h"
#include "platform/gdi/DC.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/InlineLayout.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

using testsupport::Inline;

namespace {

// Keeps a picture of its rectangle in its "crfill" colour until marked for
// redraw. SetFill changes the colour without asking for a repaint.
class DamageFill : public CControlBase {
public:
    DamageFill(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"damagefill"; }
    LPCTSTR GetClassName() override { return L"damagefill"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
        if (name == L"crfill") {
            const DWORD argb = ParseHexColor(value);
            m_fill = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
            return S_OK;
        }
        return CControlBase::SetAttribute(name, value, loading);
    }
    void SetFill(COLORREF fill) { m_fill = fill; }
    void DrawControl(CDC& dc, CRect) override {
        const int width = m_rc.right - m_rc.left;
        const int height = m_rc.bottom - m_rc.top;
        if (!m_bUpdate || m_nDCWidth != width || m_nDCHeight != height) {
            PrepareMemDC(dc, width, height);
            m_memDC.FillSolidRect(0, 0, width, height, m_fill);
        }
        dc.BitBlt(m_rc.left, m_rc.top, width, height, &m_memDC, 0, 0, SRCCOPY);
    }

private:
    COLORREF m_fill = RGB(0, 0, 0);
};

// Renders over what lies beneath it, as the toolkit's buttons do: its picture
// is a copy of the background with a white frame and a grey middle stripe,
// kept until marked for redraw.
class DamageVeil : public CControlBase {
public:
    DamageVeil(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"damageveil"; }
    LPCTSTR GetClassName() override { return L"damageveil"; }
    void DrawControl(CDC& dc, CRect) override {
        const int width = m_rc.right - m_rc.left;
        const int height = m_rc.bottom - m_rc.top;
        if (!m_bUpdate || m_nDCWidth != width || m_nDCHeight != height) {
            PrepareMemDC(dc, width, height);
            m_memDC.BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
            CBrush frame(RGB(255, 255, 255));
            CRect edge(0, 0, width, height);
            m_memDC.FrameRect(&edge, &frame);
            m_memDC.FillSolidRect(0, height / 2, width, 2, RGB(128, 128, 128));
        }
        dc.BitBlt(m_rc.left, m_rc.top, width, height, &m_memDC, 0, 0, SRCCOPY);
    }
};

class DuiDamageUiTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1920, 1080);
        Display().SetWorkArea(RECT{0, 0, 1920, 1040});
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root></root>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        DuiSystem::Instance()->AddControlFactory(
            new DuiControlFactory{&DamageFill::GetClassNameStatic, &DuiCreateByName<DamageFill>, nullptr});
        DuiSystem::Instance()->AddControlFactory(
            new DuiControlFactory{&DamageVeil::GetClassNameStatic, &DuiCreateByName<DamageVeil>, nullptr});
    }
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    CDlgBase* Open(const std::wstring& body) {
        auto* dialog = new CDlgBase(102, nullptr, 1);
        dialog->SetXmlContent(
            Inline(L"<dlg width=\"400\" height=\"300\" crbk=\"203040\"><body>" + body + L"</body></dlg>"));
        dialog->SetModeless(TRUE);
        DuiSystem::AddDuiDialog(dialog);
        EXPECT_TRUE(dialog->Create(102));
        dialog->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
        return dialog;
    }

    // What the window shows once every pending paint ran.
    platform::Surface Shown(HWND hwnd) {
        Display().RunUntilIdle();
        return Display().Capture(hwnd);
    }

    // What the window shows when it paints all over again from the pictures
    // its controls keep (none rendered afresh).
    platform::Surface ShownFromKeptPictures(HWND hwnd) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return Shown(hwnd);
    }

    // What a repaint of every control, each rendered afresh, shows.
    platform::Surface Repainted(CDlgBase* dialog) {
        dialog->ResetControlsUpdate();
        return Shown(dialog->GetSafeHwnd());
    }

    ToolkitProgramFolder m_folder;
};

// The first pixel where two pictures differ, or an empty text.
std::string FirstDifference(const platform::Surface& shown, const platform::Surface& repainted) {
    if (shown.Width() != repainted.Width() || shown.Height() != repainted.Height()) {
        return "sizes differ";
    }
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            if (shown.Pixel(x, y) != repainted.Pixel(x, y)) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return std::string();
}

std::wstring Number(int value) {
    return std::to_wstring(value);
}

std::wstring Pos(int left, int top, int right, int bottom) {
    return L"pos=\"" + Number(left) + L"," + Number(top) + L"," + Number(right) + L"," + Number(bottom) +
           L"\"";
}

DamageFill* FillNamed(CDlgBase* dialog, const std::wstring& name) {
    return dynamic_cast<DamageFill*>(dialog->GetControl(CString(name.c_str())));
}

struct BurstCase {
    const char* name;
    std::wstring body;
    // Changes the looks without asking, then asks for the repaints.
    std::function<void(CDlgBase*)> burst;
};

std::vector<BurstCase> BurstCases() {
    std::vector<BurstCase> cases;
    cases.push_back({"earlier control under a later one asks twice",
                     L"<damagefill name=\"under\" crfill=\"FF0000\" " + Pos(20, 20, 120, 80) +
                         L"/><damageveil name=\"over\" " + Pos(60, 40, 200, 140) + L"/>",
                     [](CDlgBase* dialog) {
                         DamageFill* under = FillNamed(dialog, L"under");
                         under->SetFill(RGB(0, 200, 0));
                         under->UpdateControl(TRUE, FALSE);
                         under->UpdateControl(TRUE, FALSE);
                     }});
    cases.push_back({"a chain of controls over one another",
                     L"<damagefill name=\"under\" crfill=\"FF0000\" " + Pos(20, 20, 120, 80) +
                         L"/><damageveil " + Pos(60, 40, 200, 140) + L"/><damageveil " +
                         Pos(100, 20, 220, 60) + L"/><damageveil " + Pos(180, 100, 300, 200) + L"/>",
                     [](CDlgBase* dialog) {
                         DamageFill* under = FillNamed(dialog, L"under");
                         under->SetFill(RGB(0, 0, 220));
                         under->UpdateControl(TRUE, FALSE);
                     }});
    cases.push_back({"a control moved under a later one",
                     L"<damagefill name=\"under\" crfill=\"FF0000\" " + Pos(20, 20, 60, 60) +
                         L"/><damageveil " + Pos(150, 150, 260, 260) + L"/>",
                     [](CDlgBase* dialog) {
                         DamageFill* under = FillNamed(dialog, L"under");
                         under->SetFill(RGB(250, 250, 0));
                         under->SetRect(170, 170, 230, 230);
                     }});
    // More requesters than the paint tests one by one, each under its veil.
    std::wstring many;
    for (int i = 0; i < 48; ++i) {
        const int x = (i % 12) * 30;
        const int y = (i / 12) * 60;
        many += L"<damagefill name=\"f" + Number(i) + L"\" crfill=\"808000\" " + Pos(x, y, x + 20, y + 40) +
                L"/>";
    }
    for (int i = 0; i < 48; ++i) {
        const int x = (i % 12) * 30 + 10;
        const int y = (i / 12) * 60 + 20;
        many += L"<damageveil " + Pos(x, y, x + 25, y + 30) + L"/>";
    }
    cases.push_back({"many requests in one burst", many, [](CDlgBase* dialog) {
                         for (int i = 0; i < 48; i += 1 + i % 3) {
                             DamageFill* fill = FillNamed(dialog, L"f" + Number(i));
                             fill->SetFill(RGB(i * 5, 255 - i * 5, 90));
                             fill->UpdateControl(TRUE, FALSE);
                         }
                     }});
    return cases;
}

TEST_F(DuiDamageUiTest, BurstOfRequestsShowsWhatAFullRepaintShows) {
    for (const BurstCase& test : BurstCases()) {
        SCOPED_TRACE(test.name);
        CDlgBase* dialog = Open(test.body);
        const HWND hwnd = dialog->GetSafeHwnd();
        test.burst(dialog);
        const platform::Surface shown = Shown(hwnd);
        const platform::Surface kept = ShownFromKeptPictures(hwnd);
        const platform::Surface repainted = Repainted(dialog);
        EXPECT_EQ(FirstDifference(shown, repainted), "");
        EXPECT_EQ(FirstDifference(kept, repainted), "");
        DuiSystem::RemoveDuiDialog(dialog);
        Display().RunUntilIdle();
    }
}

TEST_F(DuiDamageUiTest, RequestsBeforeAPaintAreAllServedByIt) {
    // Two requests, the second asked after the first control was drawn over:
    // the paint after both shows both.
    CDlgBase* dialog = Open(L"<damagefill name=\"a\" crfill=\"FF0000\" " + Pos(10, 10, 110, 110) +
                            L"/><damagefill name=\"b\" crfill=\"0000FF\" " + Pos(200, 10, 300, 110) +
                            L"/><damageveil " + Pos(50, 50, 250, 150) + L"/>");
    FillNamed(dialog, L"a")->SetFill(RGB(0, 255, 0));
    FillNamed(dialog, L"a")->UpdateControl(TRUE, FALSE);
    FillNamed(dialog, L"b")->SetFill(RGB(255, 0, 255));
    FillNamed(dialog, L"b")->UpdateControl(TRUE, FALSE);
    UpdateWindow(dialog->GetSafeHwnd());
    const platform::Surface shown = Display().Capture(dialog->GetSafeHwnd());
    const platform::Surface kept = ShownFromKeptPictures(dialog->GetSafeHwnd());
    const platform::Surface repainted = Repainted(dialog);
    EXPECT_EQ(FirstDifference(shown, repainted), "");
    EXPECT_EQ(FirstDifference(kept, repainted), "");
}

TEST_F(DuiDamageUiTest, ResizedDialogShowsWhatAFullRepaintShows) {
    // Controls placed from the right and bottom edges move under the ones
    // drawn after them.
    std::wstring body;
    for (int i = 0; i < 12; ++i) {
        body += L"<damagefill crfill=\"" + std::wstring(i % 2 ? L"FF8000" : L"0080FF") + L"\" pos=\"-" +
                Number(40 + i * 25) + L",-" + Number(40 + i * 15) + L",-" + Number(10 + i * 25) + L",-" +
                Number(10 + i * 15) + L"\"/>";
    }
    for (int i = 0; i < 6; ++i) {
        body += L"<damageveil " + Pos(100 + i * 30, 80 + i * 20, 180 + i * 30, 160 + i * 20) + L"/>";
    }
    CDlgBase* dialog = Open(body);
    dialog->SetWindowPos(nullptr, 0, 0, 460, 340, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const platform::Surface shown = Shown(dialog->GetSafeHwnd());
    const platform::Surface kept = ShownFromKeptPictures(dialog->GetSafeHwnd());
    const platform::Surface repainted = Repainted(dialog);
    EXPECT_EQ(FirstDifference(shown, repainted), "");
    EXPECT_EQ(FirstDifference(kept, repainted), "");
}

TEST_F(DuiDamageUiTest, PopupBurstShowsWhatAFullRepaintShows) {
    CDlgBase* owner = Open(L"");
    auto* popup = new CDlgPopup();
    DuiXmlDocument document;
    ASSERT_TRUE(
        document.LoadText(L"<popup><damagefill name=\"under\" crfill=\"FF0000\" pos=\"10,10,90,90\"/>"
                          L"<damageveil pos=\"50,50,180,140\"/></popup>"));
    popup->Load(document.Child(L"popup"), TRUE);
    ASSERT_TRUE(popup->Create(owner, CRect(100, 100, 300, 250), 1044));
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    Display().RunUntilIdle();
    auto* under = dynamic_cast<DamageFill*>(popup->GetControl(L"under"));
    ASSERT_NE(under, nullptr);
    under->SetFill(RGB(0, 255, 0));
    under->UpdateControl(TRUE, FALSE);
    const platform::Surface shown = Shown(popup->GetSafeHwnd());
    for (CControlBase* control : popup->GetControls()) {
        control->SetUpdate(FALSE);
    }
    popup->InvalidateRect(nullptr, TRUE);
    EXPECT_EQ(FirstDifference(shown, Shown(popup->GetSafeHwnd())), "");
    popup->DestroyWindow();
    Display().RunUntilIdle();
}

}  // namespace
