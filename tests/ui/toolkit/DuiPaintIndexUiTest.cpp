// A paint draws the controls over the rectangle it paints: after controls
// are added, removed, moved, hidden, shown, put in another order or the
// window is resized, a paint of a small rectangle over the change leaves on
// screen what a render of every control, each afresh, shows.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::Inline;

namespace {

// Keeps a picture of its rectangle in its "crfill" colour until marked for
// redraw.
class IndexFill : public CControlBase {
public:
    IndexFill(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"indexfill"; }
    LPCTSTR GetClassName() override { return L"indexfill"; }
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

// Renders over what lies beneath it, as the toolkit's buttons do: a copy of
// the background with a white frame, kept until marked for redraw.
class IndexVeil : public CControlBase {
public:
    IndexVeil(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"indexveil"; }
    LPCTSTR GetClassName() override { return L"indexveil"; }
    void DrawControl(CDC& dc, CRect) override {
        const int width = m_rc.right - m_rc.left;
        const int height = m_rc.bottom - m_rc.top;
        if (!m_bUpdate || m_nDCWidth != width || m_nDCHeight != height) {
            PrepareMemDC(dc, width, height);
            m_memDC.BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
            CBrush frame(RGB(255, 255, 255));
            CRect edge(0, 0, width, height);
            m_memDC.FrameRect(&edge, &frame);
        }
        dc.BitBlt(m_rc.left, m_rc.top, width, height, &m_memDC, 0, 0, SRCCOPY);
    }
};

std::wstring IndexNumber(int value) {
    return std::to_wstring(value);
}

std::wstring IndexPos(int left, int top, int right, int bottom) {
    return L"pos=\"" + IndexNumber(left) + L"," + IndexNumber(top) + L"," + IndexNumber(right) + L"," +
           IndexNumber(bottom) + L"\"";
}

// A layout of many small fills in rows, veils over some of them, and a few
// named controls the cases change.
std::wstring IndexLayout() {
    std::wstring body;
    for (int i = 0; i < 300; ++i) {
        const int x = (i % 30) * 13;
        const int y = (i / 30) * 13;
        body += L"<indexfill crfill=\"" + std::wstring(i % 3 == 0 ? L"804020" : L"206080") + L"\" " +
                IndexPos(x, y, x + 12, y + 12) + L"/>";
    }
    body += L"<indexfill name=\"red\" crfill=\"FF0000\" " + IndexPos(40, 40, 90, 90) + L"/>";
    body += L"<indexveil name=\"veil\" " + IndexPos(70, 60, 150, 120) + L"/>";
    body += L"<indexfill name=\"green\" crfill=\"00FF00\" " + IndexPos(200, 150, 240, 190) + L"/>";
    body += L"<indexfill name=\"blue\" crfill=\"0000FF\" pos=\"-60,-60,-20,-20\"/>";
    body += L"<indexveil name=\"corner\" pos=\"-80,-50,-30,-10\"/>";
    return body;
}

class DuiPaintIndexUiTest : public testsupport::HeadlessTest {
public:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1920, 1080);
        Display().SetWorkArea(RECT{0, 0, 1920, 1040});
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root></root>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        DuiSystem::Instance()->AddControlFactory(
            new DuiControlFactory{&IndexFill::GetClassNameStatic, &DuiCreateByName<IndexFill>, nullptr});
        DuiSystem::Instance()->AddControlFactory(
            new DuiControlFactory{&IndexVeil::GetClassNameStatic, &DuiCreateByName<IndexVeil>, nullptr});
    }
    void TearDown() override {
        for (CControlBase* control : m_spare) {
            delete control;
        }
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

    void Settle() { Display().RunUntilIdle(); }

    // Paints the rectangle alone.
    void PaintOnly(CDlgBase* dialog, const RECT& rect) {
        InvalidateRect(dialog->GetSafeHwnd(), &rect, TRUE);
        Display().RunUntilIdle();
    }

    // The first pixel where the window differs from a render of every
    // control of its lists, each afresh, over its fill colour; empty when
    // none does.
    std::string DifferenceFromFreshRender(CDlgBase* dialog) {
        Display().RunUntilIdle();
        const platform::Surface shown = Display().Capture(dialog->GetSafeHwnd());
        CRect client;
        dialog->GetClientRect(&client);
        const HDC windowDc = GetDC(dialog->GetSafeHwnd());
        CDC memory;
        memory.CreateCompatibleDC(CDC::FromHandle(windowDc));
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(CDC::FromHandle(windowDc), client.Width(), client.Height());
        CBitmap* previous = memory.SelectObject(&bitmap);
        memory.FillSolidRect(&client, dialog->GetFillColor());
        const std::vector<std::vector<CControlBase*>*> lists = {
            &dialog->GetBodyAreaControls(), &dialog->GetBaseAreaControls(), &dialog->GetBodyControls(),
            &dialog->GetBaseControls()};
        for (auto* list : lists) {
            for (CControlBase* control : *list) {
                control->SetUpdate(FALSE);
            }
        }
        for (auto* list : lists) {
            for (CControlBase* control : *list) {
                control->Draw(memory, client);
            }
        }
        std::string difference;
        if (shown.Width() != client.Width() || shown.Height() != client.Height()) {
            difference = "sizes differ";
        }
        for (int y = 0; y < client.Height() && difference.empty(); ++y) {
            for (int x = 0; x < client.Width(); ++x) {
                if (platform::PixelToColor(shown.Pixel(x, y)) != GetPixel(memory.GetSafeHdc(), x, y)) {
                    difference = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    break;
                }
            }
        }
        memory.SelectObject(previous);
        ReleaseDC(dialog->GetSafeHwnd(), windowDc);
        // The controls drew their new pictures here: the window paints all
        // again from them.
        InvalidateRect(dialog->GetSafeHwnd(), nullptr, TRUE);
        Display().RunUntilIdle();
        return difference;
    }

    IndexFill* Fill(CDlgBase* dialog, const wchar_t* name) {
        return dynamic_cast<IndexFill*>(dialog->GetControl(name));
    }

    ToolkitProgramFolder m_folder;
    std::vector<CControlBase*> m_spare;  // taken out of a dialog's lists
};

struct IndexCase {
    const char* name;
    // Changes the dialog, then paints only what the change covers.
    std::function<void(DuiPaintIndexUiTest&, CDlgBase*)> change;
};

TEST_F(DuiPaintIndexUiTest, PaintOfAChangedPlaceShowsWhatAFreshRenderShows) {
    const std::vector<IndexCase> cases = {
        {"a control added to the lists",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             auto* added = new IndexFill(dialog->GetSafeHwnd(), dialog);
             added->SetFill(RGB(255, 255, 0));
             added->SetRect(300, 200, 340, 240);
             dialog->GetBodyControls().push_back(added);
             test.PaintOnly(dialog, RECT{300, 200, 340, 240});
         }},
        {"a control taken out of the lists",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             CControlBase* green = dialog->GetControl(L"green");
             auto& body = dialog->GetBodyControls();
             body.erase(std::remove(body.begin(), body.end(), green), body.end());
             test.m_spare.push_back(green);
             test.PaintOnly(dialog, RECT{195, 145, 245, 195});
         }},
        {"a control taken out and another added in one step",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             CControlBase* green = dialog->GetControl(L"green");
             auto& body = dialog->GetBodyControls();
             body.erase(std::remove(body.begin(), body.end(), green), body.end());
             test.m_spare.push_back(green);
             auto* added = new IndexFill(dialog->GetSafeHwnd(), dialog);
             added->SetFill(RGB(255, 0, 255));
             added->SetRect(10, 250, 60, 290);
             body.push_back(added);
             test.PaintOnly(dialog, RECT{10, 250, 60, 290});
             test.PaintOnly(dialog, RECT{200, 150, 240, 190});
         }},
        {"a shown control moved",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             dialog->GetControl(L"green")->SetRect(300, 20, 380, 60);
             test.Settle();
         }},
        {"a hidden control moved, then shown without a repaint request",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             CControlBase* red = dialog->GetControl(L"red");
             red->SetControlVisible(FALSE);
             test.Settle();
             red->SetRect(300, 150, 360, 200);
             red->SetVisible(TRUE);
             test.PaintOnly(dialog, RECT{300, 150, 360, 200});
         }},
        {"a control hidden, then shown without a repaint request after others moved",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             CControlBase* red = dialog->GetControl(L"red");
             red->SetControlVisible(FALSE);
             test.Settle();
             dialog->GetControl(L"green")->SetRect(300, 20, 380, 60);
             test.Settle();
             red->SetVisible(TRUE);
             dialog->GetControl(L"veil")->SetVisible(FALSE);
             test.PaintOnly(dialog, RECT{40, 40, 150, 120});
         }},
        {"two overlapping controls put in the other order",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             auto& body = dialog->GetBodyControls();
             auto red = std::find(body.begin(), body.end(), dialog->GetControl(L"red"));
             auto veil = std::find(body.begin(), body.end(), dialog->GetControl(L"veil"));
             std::iter_swap(red, veil);
             dialog->GetControl(L"red")->SetUpdate(FALSE);
             test.PaintOnly(dialog, RECT{70, 60, 90, 90});
             dialog->GetControl(L"veil")->SetUpdate(FALSE);
             test.PaintOnly(dialog, RECT{40, 40, 150, 120});
         }},
        {"a control under a later one asks for a repaint",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             test.Fill(dialog, L"red")->SetFill(RGB(0, 255, 255));
             dialog->GetControl(L"red")->UpdateControl(TRUE, FALSE);
             test.Settle();
         }},
        {"the window resized: controls placed from its far edges move",
         [](DuiPaintIndexUiTest& test, CDlgBase* dialog) {
             dialog->SetWindowPos(nullptr, 0, 0, 480, 360, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
             test.Settle();
             test.Fill(dialog, L"blue")->SetFill(RGB(255, 128, 0));
             dialog->GetControl(L"blue")->UpdateControl(TRUE, FALSE);
             test.Settle();
         }},
    };
    for (const IndexCase& test : cases) {
        SCOPED_TRACE(test.name);
        CDlgBase* dialog = Open(IndexLayout());
        ASSERT_EQ(DifferenceFromFreshRender(dialog), "");
        test.change(*this, dialog);
        EXPECT_EQ(DifferenceFromFreshRender(dialog), "");
        for (CControlBase* control : m_spare) {
            delete control;
        }
        m_spare.clear();
        DuiSystem::RemoveDuiDialog(dialog);
        Display().RunUntilIdle();
    }
}

TEST_F(DuiPaintIndexUiTest, EachTimerRepaintOfManyControlsShowsWhatAFreshRenderShows) {
    // Many small controls each asking for its repaint in turn, a paint after
    // each: every paint covers one control.
    CDlgBase* dialog = Open(IndexLayout());
    auto& body = dialog->GetBodyControls();
    const std::vector<CControlBase*> controls(body.begin(), body.end());
    for (std::size_t i = 0; i < controls.size(); i += 7) {
        if (auto* fill = dynamic_cast<IndexFill*>(controls[i])) {
            fill->SetFill(RGB(static_cast<int>(i % 256), 200, 100));
            fill->UpdateControl(TRUE, FALSE);
            UpdateWindow(dialog->GetSafeHwnd());
        }
    }
    EXPECT_EQ(DifferenceFromFreshRender(dialog), "");
}

}  // namespace
