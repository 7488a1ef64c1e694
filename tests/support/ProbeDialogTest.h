#pragma once
// Probe controls that keep pictures of their own, and a fixture that shows
// them in a modeless dialog, for tests of what a window shows after repaint
// requests, paints of a part and scrolling.

#include <string>

#include "platform/display/Surface.h"
#include "platform/gdi/DC.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/HeadlessTest.h"
#include "support/InlineLayout.h"
#include "support/ShownDialog.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace testsupport {

// Keeps a picture of its rectangle in its "crfill" colour until marked for
// redraw. SetFill changes the colour without asking for a repaint.
class ProbeFill : public CControlBase {
public:
    ProbeFill(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"probefill"; }
    LPCTSTR GetClassName() override { return L"probefill"; }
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
// is a copy of the background with a white frame, kept until marked for
// redraw.
class ProbeVeil : public CControlBase {
public:
    ProbeVeil(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"probeveil"; }
    LPCTSTR GetClassName() override { return L"probeveil"; }
    void DrawControl(CDC& dc, CRect) override {
        const int width = m_rc.right - m_rc.left;
        const int height = m_rc.bottom - m_rc.top;
        if (!m_bUpdate || m_nDCWidth != width || m_nDCHeight != height) {
            PrepareMemDC(dc, width, height);
            m_memDC.BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
            CBrush frame(RGB(255, 255, 255));
            CRect edge(0, 0, width, height);
            m_memDC.FrameRect(&edge, &frame);
            if (m_stripe) {
                m_memDC.FillSolidRect(0, height / 2, width, 2, RGB(128, 128, 128));
            }
        }
        dc.BitBlt(m_rc.left, m_rc.top, width, height, &m_memDC, 0, 0, SRCCOPY);
    }

protected:
    ProbeVeil(HWND hwnd, CDuiObject* parent, bool stripe) : CControlBase(hwnd, parent), m_stripe(stripe) {}

private:
    bool m_stripe = false;
};

// A veil that also draws a grey stripe across its middle.
class ProbeStripedVeil : public ProbeVeil {
public:
    ProbeStripedVeil(HWND hwnd, CDuiObject* parent) : ProbeVeil(hwnd, parent, true) {}
    static LPCTSTR GetClassNameStatic() { return L"probestripedveil"; }
    LPCTSTR GetClassName() override { return L"probestripedveil"; }
};

// The "pos" attribute of a control at the given edges.
inline std::wstring ProbePos(int left, int top, int right, int bottom) {
    return L"pos=\"" + std::to_wstring(left) + L"," + std::to_wstring(top) + L"," + std::to_wstring(right) +
           L"," + std::to_wstring(bottom) + L"\"";
}

// The first pixel of `area` where two pictures differ, or an empty text.
inline std::string FirstSurfaceDifference(const platform::Surface& shown, const platform::Surface& expected,
                                          const RECT& area) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (shown.Pixel(x, y) != expected.Pixel(x, y)) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return std::string();
}

// The first pixel where two pictures differ, or an empty text.
inline std::string FirstSurfaceDifference(const platform::Surface& shown, const platform::Surface& expected) {
    if (shown.Width() != expected.Width() || shown.Height() != expected.Height()) {
        return "sizes differ";
    }
    return FirstSurfaceDifference(shown, expected, RECT{0, 0, shown.Width(), shown.Height()});
}

// A headless screen with the probe controls known to the toolkit; Open shows
// a 400 x 300 modeless dialog of the given body.
class ProbeDialogTest : public HeadlessTest {
public:
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1920, 1080);
        Display().SetWorkArea(RECT{0, 0, 1920, 1040});
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root></root>");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        DuiSystem::Instance()->AddControlFactory(
            new DuiControlFactory{&ProbeFill::GetClassNameStatic, &DuiCreateByName<ProbeFill>, nullptr});
        DuiSystem::Instance()->AddControlFactory(
            new DuiControlFactory{&ProbeVeil::GetClassNameStatic, &DuiCreateByName<ProbeVeil>, nullptr});
        DuiSystem::Instance()->AddControlFactory(new DuiControlFactory{
            &ProbeStripedVeil::GetClassNameStatic, &DuiCreateByName<ProbeStripedVeil>, nullptr});
    }
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    CDlgBase* Open(const std::wstring& body) {
        return ShowDialogOfLayout(
            Inline(L"<dlg width=\"400\" height=\"300\" crbk=\"203040\"><body>" + body + L"</body></dlg>"),
            Display());
    }
    void Close(CDlgBase* dialog) {
        DuiSystem::RemoveDuiDialog(dialog);
        Display().RunUntilIdle();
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

}  // namespace testsupport
