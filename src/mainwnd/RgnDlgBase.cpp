#include "mainwnd/RgnDlgBase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mainwnd/ChildDlgBase.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RectRegion.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiFrameUtil.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiOcclusion.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The corner shape is sampled at this many times the window size in each
// direction; the coverage of each window pixel grades the corner edge.
constexpr int kMaskScale = 16;

// Largest mask built, in pixels; a larger window keeps square corners.
constexpr std::int64_t kMaxMaskPixels = std::int64_t{1} << 26;

}  // namespace

CRgnDlgBase::CRgnDlgBase(UINT templateId, CWnd* parent, int activate, int width, int height)
    : CQXDlg(templateId, parent, activate), m_nDlgHeight(height), m_nDlgWidth(width) {
    m_strClassName = L"rgn_dlg";
    SetRootName(L"rgn_dlg");
}

CRgnDlgBase::~CRgnDlgBase() {
    CChildDlgBase* child = m_pChildDlg;
    m_pChildDlg = nullptr;
    if (child == nullptr) {
        return;
    }
    if (m_bChildDlg && ::IsWindow(child->GetSafeHwnd())) {
        DuiSystem::RemoveDuiDialog(child);  // destroys its window and deletes it
        return;
    }
    // Its window went with ours: the toolkit's dialog list deletes it later.
    // It must not reach back to this dialog meanwhile.
    child->SetOwner(nullptr);
    child->SetParent(nullptr);
}

HRESULT CRgnDlgBase::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT result = CDlgBase::SetAttribute(name, value, loading);
    if (result != E_FAIL) {
        return result;
    }
    if (name == L"roundcorner") {
        // Held as layout numbers are, so the mask's sixteenfold radius fits.
        m_nCornerRadius = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"child_dlg") {
        m_bChildDlg = StrToIntW(value) > 0 || value == L"true";
        return 1;
    }
    return E_FAIL;
}

// ---- Creation -----------------------------------------------------------------------------

int CRgnDlgBase::OnCreate(LPCREATESTRUCT) {
    // Takes the place of the dialog base's creation step.
    ModifyStyleEx(0, WS_EX_NOACTIVATE | WS_EX_LAYERED);
    TakePendingDialogSize(m_nDlgWidth, m_nDlgHeight);
    SetWindowPos(nullptr, 0, 0, m_nDlgWidth, m_nDlgHeight, SWP_SHOWWINDOW);
    return 1;
}

BOOL CRgnDlgBase::OnInitDialog() {
    // The dialog base's initialisation: a region dialog shows no window icon.
    CDlgBase::OnInitDialog();
    if (m_pChildDlg == nullptr && m_bChildDlg) {
        CreateChildDialog();
    }
    m_bLayeredDrawing = TRUE;
    BuildCornerMask();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    if (IsChildDialogAlive()) {
        CRect window;
        GetWindowRect(&window);
        MoveChildDialog(window);
    }
    return TRUE;
}

void CRgnDlgBase::CreateChildDialog() {
    auto* child = new CChildDlgBase(DuiSystem::GetDefaultTemplateId(), this, 1);
    child->SetParent(this);
    child->SetXmlFile(m_strXmlFile);
    child->SetXmlContent(m_strXmlContent);
    for (const PendingControlValue& pending : m_vecPendingValues) {
        child->SetControlValue(pending.strControlName, pending.strAttribute, pending.strValue);
    }
    for (PendingStackChildren& pending : m_vecPendingStacks) {
        child->AddStackChildren(pending.strStackName, std::move(pending.controls));
    }
    m_vecPendingValues.clear();
    m_vecPendingStacks.clear();

    child->SetAutoClose(FALSE);
    DuiSystem::AddDuiDialog(child);
    m_pChildDlg = child;
    child->SetModeless(TRUE);
    if (!child->Create(DuiSystem::GetDefaultTemplateId(), this)) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CRgnDlgBase: the companion window could not be made");
        return;
    }
    child->ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    SetLayeredWindowAttributes(child->GetSafeHwnd(), kChildDialogColorKey, 0, LWA_COLORKEY);
    child->SetOwner(this);
}

BOOL CRgnDlgBase::IsChildDialogAlive() const {
    return m_bChildDlg && m_pChildDlg != nullptr && ::IsWindow(m_pChildDlg->GetSafeHwnd());
}

void CRgnDlgBase::MoveChildDialog(const CRect& rect) {
    m_pChildDlg->MoveWindow(&rect, TRUE);
}

// ---- Frame and placement --------------------------------------------------------------------

void CRgnDlgBase::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    CDialog::OnNcCalcSize(calcValidRects, params);
    DuiFramelessClientArea(m_hWnd, calcValidRects, params);
}

void CRgnDlgBase::OnWindowPosChanging(WINDOWPOS* pos) {
    CDlgBase::OnWindowPosChanging(pos);
    if (pos == nullptr || !IsChildDialogAlive()) {
        return;
    }
    // The companion goes where this window is going, not where it was.
    CRect target;
    GetWindowRect(&target);
    if (!(pos->flags & SWP_NOMOVE)) {
        target.MoveToXY(pos->x, pos->y);
    }
    if (!(pos->flags & SWP_NOSIZE)) {
        target.right = target.left + pos->cx;
        target.bottom = target.top + pos->cy;
    }
    MoveChildDialog(target);
    if (pos->flags & SWP_SHOWWINDOW) {
        m_pChildDlg->ShowWindow(SW_SHOWNOACTIVATE);
    } else if (pos->flags & SWP_HIDEWINDOW) {
        m_pChildDlg->ShowWindow(SW_HIDE);
    }
}

void CRgnDlgBase::PlaceWithOffset() {
    CDlgBase::PlaceWithOffset();
    if (IsChildDialogAlive()) {
        CRect window;
        GetWindowRect(&window);
        MoveChildDialog(window);
    }
}

void CRgnDlgBase::OnSize(UINT type, int cx, int cy) {
    CDlgBase::OnSize(type, cx, cy);
    if (m_hWnd == nullptr || !(GetExStyle() & WS_EX_LAYERED)) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    m_nDlgWidth = client.Width();
    m_nDlgHeight = client.Height();
    BuildCornerMask();
    InvalidateRect(nullptr, TRUE);
}

// ---- Activation -------------------------------------------------------------------------------

BOOL CRgnDlgBase::OnNcActivate(BOOL active) {
    auto* parentDialog = dynamic_cast<CRgnDlgBase*>(CDuiObject::GetParent());
    if (parentDialog != nullptr && parentDialog->IsLayeredUpdateRunning()) {
        return FALSE;
    }
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    m_bNCActive = active;
    if (active || !m_bAutoClose) {
        return CDlgBase::OnNcActivate(active);
    }
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (CRect(GetRect()).PtInRect(cursor)) {
        return TRUE;
    }
    if (m_pChildDlg != nullptr && parentDialog != nullptr) {
        m_pChildDlg->DoClose();
    } else {
        DoClose();
    }
    return TRUE;
}

// ---- Painting -----------------------------------------------------------------------------------

void CRgnDlgBase::OnPaint() {
    PAINTSTRUCT paint{};
    HDC paintDc = BeginPaint(m_hWnd, &paint);
    if (paintDc != nullptr) {
        DrawWindow(*CDC::FromHandle(paintDc));
    }
    EndPaint(m_hWnd, &paint);
}

void CRgnDlgBase::UpdateWindowLayered() {
    HDC dc = ::GetDC(m_hWnd);
    if (dc == nullptr) {
        return;
    }
    // Drawn outside WM_PAINT: the repaint requests are served here.
    ServeRepaintRequests();
    DrawWindow(*CDC::FromHandle(dc));
    ::ReleaseDC(m_hWnd, dc);
}

void CRgnDlgBase::DrawWindow(CDC& dc) {
    if (!m_bLayeredDrawing) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) {
        return;
    }
    const CDrawingBudget::PaintPass pass(m_hWnd, true);
    CLayeredCanvas canvas(dc, client);
    if (!canvas.Ready()) {
        return;
    }
    CDC& memory = canvas.Dc();
    const HBITMAP bitmap = canvas.Bitmap();

    if (IsChildDialogAlive()) {
        // The companion paints the body.
        CDuiOcclusion::DrawUncovered({&m_vecBaseArea, &m_vecBaseControl}, memory, client);
    } else {
        DrawControl(memory, client);
    }

    if (!m_cornerMask.empty()) {
        if (m_maskSize.cx != client.Width() || m_maskSize.cy != client.Height()) {
            // The window changed size since the mask was made.
            m_nDlgWidth = client.Width();
            m_nDlgHeight = client.Height();
            BuildCornerMask();
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = client.Width();
        info.bmiHeader.biHeight = client.Height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<BYTE> pixels(static_cast<std::size_t>(client.Width()) * client.Height() * 4);
        if (GetDIBits(memory.GetSafeHdc(), bitmap, 0, static_cast<UINT>(client.Height()), pixels.data(),
                      &info, DIB_RGB_COLORS) != 0) {
            ApplyCornerMask(pixels.data(), client.Width(), client.Height());
            SetDIBits(memory.GetSafeHdc(), bitmap, 0, static_cast<UINT>(client.Height()), pixels.data(),
                      &info, DIB_RGB_COLORS);
        }
    }

    m_bLayeredUpdate = TRUE;
    UpdateLayeredWindowFrom(m_hWnd, dc.GetSafeHdc(), memory.GetSafeHdc());
    m_bLayeredUpdate = FALSE;
}

// ---- Corner mask -------------------------------------------------------------------------------

void CRgnDlgBase::BuildCornerMask() {
    const int w = m_nDlgWidth;
    const int h = m_nDlgHeight;
    const int r = m_nCornerRadius;
    if (r <= 0 || w <= 0 || h <= 0 || std::int64_t{w} * h > kMaxMaskPixels) {
        m_cornerMask.clear();
        m_maskSize = SIZE{0, 0};
        return;
    }
    // The shape at sixteen times the size, as CreateRoundRectRgn makes it;
    // each window pixel takes the share of its 16 x 16 block that the shape
    // covers. This is the halftone reduction of the large picture without
    // drawing it: at full size it would take 1024 bytes per window pixel.
    const platform::gdi::RectRegion shape = platform::gdi::RectRegion::RoundRect(
        0, 0, kMaskScale * w, kMaskScale * h, kMaskScale * r, kMaskScale * r);
    std::vector<std::uint32_t> covered(static_cast<std::size_t>(w) * h, 0);
    for (const RECT& band : shape.Rectangles()) {
        for (int py = band.top / kMaskScale; py <= (band.bottom - 1) / kMaskScale && py < h; ++py) {
            const int rows =
                std::min<int>(band.bottom, (py + 1) * kMaskScale) - std::max<int>(band.top, py * kMaskScale);
            for (int px = band.left / kMaskScale; px <= (band.right - 1) / kMaskScale && px < w; ++px) {
                const int columns = std::min<int>(band.right, (px + 1) * kMaskScale) -
                                    std::max<int>(band.left, px * kMaskScale);
                covered[static_cast<std::size_t>(py) * w + px] += static_cast<std::uint32_t>(rows * columns);
            }
        }
    }
    // 32-bit pixels, bottom-up as GetDIBits gives them: white inside, black
    // and transparent outside.
    constexpr std::uint32_t kSamples = kMaskScale * kMaskScale;
    m_cornerMask.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        BYTE* row = m_cornerMask.data() + static_cast<std::size_t>(h - 1 - y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t share = covered[static_cast<std::size_t>(y) * w + x];
            const BYTE value = static_cast<BYTE>((share * 255 + kSamples / 2) / kSamples);
            std::memset(row + static_cast<std::size_t>(x) * 4, value, 4);
        }
    }
    m_maskSize = SIZE{w, h};
}

void CRgnDlgBase::ApplyCornerMask(BYTE* pixels, int width, int height) const {
    if (m_maskSize.cx != width || m_maskSize.cy != height) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < count; ++i) {
        // Scaled by m / 255 as a fraction, so the graded edge keeps its
        // shades (a whole-number m / 255 would be 0 for every m below 255).
        const unsigned m = m_cornerMask[i * 4];
        BYTE* pixel = pixels + i * 4;
        for (int b = 0; b < 4; ++b) {
            pixel[b] = static_cast<BYTE>(pixel[b] * m / 255);
        }
    }
}
