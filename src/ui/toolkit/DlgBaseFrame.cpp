// Window geometry: no system frame (the toolkit draws title bar and borders
// as controls), resize zones, the window region, alpha or colour-key
// layering, re-layout on every size change and the size limits.

#include <algorithm>

#include "platform/window/Metrics.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiFrameUtil.h"

namespace {

// The nearest monitor is used even when the point lies on none, so a window partly off screen
// still gets a work area.
CRect NearestWorkArea(POINT point) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfo(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info);
    return CRect(info.rcWork);
}

}  // namespace

void CDlgBase::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    CDialog::OnNcCalcSize(calcValidRects, params);
    DuiFramelessClientArea(m_hWnd, calcValidRects, params, m_bChangeSize ? 1 : 0);
}

// Corners are tested before edges, because a corner point also satisfies an edge test. In an 800 x
// 600 window with borders of 3, (1, 1) is the top left corner, (1, 300) the left edge and (797,
// 300) the right edge. Everything inside is client area, where the toolkit's own controls get the
// mouse.
LRESULT CDlgBase::OnNcHitTest(CPoint point) {
    if (!m_bChangeSize) {
        return HTCLIENT;
    }
    ScreenToClient(&point);
    CRect window;
    GetWindowRect(&window);
    const int w = window.Width();
    const int h = window.Height();
    const int bw = m_nBorderWidth;
    const int bh = m_nBorderHeight;
    const int x = point.x;
    const int y = point.y;
    if (x < bw && y < bh) {
        return HTTOPLEFT;
    }
    if (x <= bw && y >= h - bh) {
        return HTBOTTOMLEFT;
    }
    if (x > w - bw && y < bh) {
        return HTTOPRIGHT;
    }
    if (x >= w - bw && y >= h - bh) {
        return HTBOTTOMRIGHT;
    }
    if (x < bw) {
        return HTLEFT;
    }
    if (x >= w - bw) {
        return HTRIGHT;
    }
    if (y < bh) {
        return HTTOP;
    }
    if (y > h - bh) {
        return HTBOTTOM;
    }
    return HTCLIENT;
}

void CDlgBase::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    const bool minimised = IsIconic();
    if (!minimised) {
        static const int kRowWidths[] = {3, 2, 1};
        // A row count of 0 cuts no corners: the region is the full window rectangle, and the
        // widths are not read.
        SetupRegion(kRowWidths, 0);
        // Zero borders leave a maximised window without resize zones in OnNcHitTest.
        const int border = IsZoomed() ? 0 : 3;
        m_nBorderHeight = border;
        m_nBorderWidth = border;
        // Whole-window alpha and the colour key are alternatives. Alpha applies at any value but
        // 255; only an opaque dialog gets a colour key, and white stands for "no key".
        if (m_nBackTranslucent != 255) {
            ModifyStyleEx(0, WS_EX_LAYERED);
            SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nBackTranslucent), LWA_ALPHA);
        } else {
            const COLORREF key = m_crlTransparent.GetColor();
            if (key != 0xFFFFFF) {
                ModifyStyleEx(0, WS_EX_LAYERED);
                SetLayeredWindowAttributes(m_hWnd, key, 255, LWA_COLORKEY);
            }
        }
        if (m_nFrameWLT == 0) {
            if (CControlBase* frame = GetBaseControlById(ID_FRAME_PICTURE)) {
                frame->SetControlVisible(!IsZoomed());
            }
        }
    }
    CRect client;
    GetClientRect(&client);
    // Done for a minimised window too, while the placing of controls below is skipped until it has
    // a real size again.
    CDuiObject::SetRect(client.left, client.top, client.right, client.bottom);
    m_paintIndex.MarkStale();  // every control is placed again, over another client area
    OnClientSize(client);
    UpdateMaxButton();
    if (minimised) {
        return;
    }
    // Every control is placed, then the pointer logic runs once at the
    // cursor: run after each control placed, it cost every control a move
    // per control of the dialog at each step of a resize.
    bool placed = false;
    for (auto* list : {&m_vecBaseArea, &m_vecBaseControl, &m_vecArea, &m_vecControl}) {
        for (CControlBase* control : *list) {
            control->OnPositionChange();
            placed = true;
        }
    }
    if (placed) {
        RefreshHotControl();
    }
    InvalidateRect(nullptr, TRUE);
}

// Cuts stepped corners: row i loses rowWidths[i] pixels at both ends, at the top and mirrored at
// the bottom. In a 100 x 50 window a first width of 3 removes x 0 to 2 and 97 to 99 from rows 0
// and 49.
void CDlgBase::SetupRegion(const int* rowWidths, int rowCount) {
    CRect window;
    GetWindowRect(&window);
    const int w = window.Width();
    const int h = window.Height();
    CRgn region;
    region.CreateRectRgn(0, 0, w, h);
    for (int i = 0; i < rowCount; ++i) {
        const int length = rowWidths[i];
        const RECT strips[] = {{0, i, length, i + 1},
                               {w - length, i, w, i + 1},
                               {0, h - 1 - i, length, h - i},
                               {w - length, h - 1 - i, w, h - i}};
        for (const RECT& strip : strips) {
            CRgn cut;
            cut.CreateRectRgn(strip.left, strip.top, strip.right, strip.bottom);
            // XOR removes a strip only because it lies inside the region. Strips that overlapped
            // would switch the shared pixels back on, so a row's two cuts must not meet.
            region.CombineRgn(&region, &cut, RGN_XOR);
        }
    }
    // The window owns the region it is given; the kept copy is ours.
    CRgn applied;
    // CopyRgn needs an existing region as its target, hence the empty one.
    applied.CreateRectRgn(0, 0, 0, 0);
    applied.CopyRgn(&region);
    SetWindowRgn(static_cast<HRGN>(applied.Detach()), TRUE);
    // The previous copy is freed first, as Attach would only overwrite its handle.
    m_Rgn.DeleteObject();
    m_Rgn.Attach(region.Detach());
}

void CDlgBase::OnGetMinMaxInfo(MINMAXINFO* info) {
    CDialog::OnGetMinMaxInfo(info);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfo(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const CRect work(monitor.rcWork);
    info->ptMinTrackSize = POINT{m_MinSize.cx, m_MinSize.cy};
    // The maximised position is relative to the monitor, not the desktop. With a 60 pixel task bar
    // on the left of a monitor starting at 1920, work.left is 1980 and the result is 60.
    info->ptMaxPosition = POINT{work.left - monitor.rcMonitor.left, work.top - monitor.rcMonitor.top};
    info->ptMaxSize = POINT{work.Width(), work.Height()};
    // Zero means no width limit; the height has no such setting.
    if (m_nMaxWidth != 0) {
        info->ptMaxTrackSize.x = m_nMaxWidth;
    }
    // The stored minimum is lowered as well as the reported one, because OnWindowPosChanging
    // enforces m_MinSize itself.
    if (m_MinSize.cx > work.Width()) {
        m_MinSize.cx = work.Width();
        info->ptMinTrackSize.x = work.Width();
    }
    if (m_MinSize.cy > work.Height()) {
        m_MinSize.cy = work.Height();
        info->ptMinTrackSize.y = work.Height();
    }
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* pos) {
    CDialog::OnWindowPosChanging(pos);
    if (pos == nullptr) {
        return;
    }
    // While maximised, the height always follows the work area. A dialog with a "button.max.lite"
    // control keeps the requested width.
    if (GetStyle() & WS_MAXIMIZE) {
        const CRect work = NearestWorkArea(POINT{pos->x, pos->y});
        pos->cy = work.Height();
        if (GetBaseControl(L"button.max.lite") == nullptr) {
            pos->cx = work.Width();
        }
    }
    // Applied last, so the minimum wins over the sizes above: a request for 200 with a minimum of
    // 300 becomes 300.
    pos->cx = std::max(pos->cx, static_cast<int>(m_MinSize.cx));
    pos->cy = std::max(pos->cy, static_cast<int>(m_MinSize.cy));
}

void CDlgBase::OnDisplayChange(UINT depth, int cx, int cy) {
    if (!IsZoomed()) {
        CDialog::OnDisplayChange(depth, cx, cy);
        return;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfo(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const CRect work(monitor.rcWork);
    // A maximised window is resized to the new work area here, keeping its position, and the base
    // handler is not called.
    SetWindowPos(&wndTop, 0, 0, work.Width(), work.Height(), SWP_SHOWWINDOW | SWP_NOMOVE);
}
