// Painting: double-buffered, a fill colour, the background picture kept in
// a memory DC, then every control of the four lists. The background is the
// dialog's "bkimg", its "crbk" colour, or the user's window skin.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/mfc/FileDialog.h"
#include "platform/string/Numeric.h"
#include "platform/window/Paint.h"
#include "ui/controls/DuiPicture.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgBaseInternal.h"
#include "ui/toolkit/DlgSkin.h"
#include "ui/toolkit/DrawingBudget.h"
#include "ui/toolkit/DuiBoundLog.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiOcclusion.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

enum SkinKind { SKIN_PICTURE = 0, SKIN_COLOUR = 1, SKIN_FILE = 2 };

// The notice of the skin chooser (lParam of message 1025 with 1001).
struct SkinNotice {
    int type;    // 0 picture, 1 colour
    int colour;  // 0x00RRGGBB
    int pictureIndex;
};

constexpr WPARAM kSkinChosen = 1001;
constexpr WPARAM kSkinFileWanted = 1002;

COLORREF FromRgbValue(int rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

void CDlgBase::OnPaint() {
    PAINTSTRUCT paint{};
    HDC paintDc = BeginPaint(m_hWnd, &paint);
    if (IsIconic() || paintDc == nullptr) {
        EndPaint(m_hWnd, &paint);
        return;
    }
    const CRect update = PaintAreaFor(CRect(paint.rcPaint));
    CRect client;
    GetClientRect(&client);
    CDC* target = CDC::FromHandle(paintDc);
    CRect whole;
    const CDrawingBudget::PaintPass pass(m_hWnd, whole.IntersectRect(&update, &client) && whole == client);

    // A fresh DC each paint (the controls leave their settings in it), over
    // the bitmap kept from the last paint while the client size stays,
    // cleared to what a new bitmap holds: what lies outside the update
    // rectangle is read by the controls that render over their background.
    CDC memory;
    memory.CreateCompatibleDC(target);
    const CSize size(client.Width(), client.Height());
    const bool kept = m_paintBitmap.GetSafeHandle() != nullptr && size == m_paintBitmapSize;
    if (!kept) {
        m_paintBitmap.DeleteObject();
        m_paintBitmap.CreateCompatibleBitmap(target, size.cx, size.cy);
        m_paintBitmapSize = size;
    }
    CBitmap* previous = memory.SelectObject(&m_paintBitmap);
    if (kept) {
        // An empty client has a bitmap of one pixel.
        memory.PatBlt(0, 0, std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1), BLACKNESS);
    }

    memory.FillSolidRect(&update, m_crlBack);
    if (m_bDrawImage) {
        ComposeShownBackground(size);
        CRect picture;
        if (picture.IntersectRect(&update, CRect(0, 0, m_sizeBKComposed.cx, m_sizeBKComposed.cy))) {
            memory.BitBlt(picture.left, picture.top, picture.Width(), picture.Height(), &m_MemBKDC,
                          picture.left, picture.top, SRCCOPY);
        }
    }
    DrawControl(memory, update);
    target->BitBlt(update.left, update.top, update.Width(), update.Height(), &memory, update.left, update.top,
                   SRCCOPY);
    memory.SelectObject(previous);
    EndPaint(m_hWnd, &paint);
}

CRect CDlgBase::PaintAreaFor(const CRect& update) {
    if (m_slides->IsEmpty()) {
        return update;
    }
    CRect client;
    GetClientRect(&client);
    return m_slides->GrowPaintArea(update, client);
}

BOOL CDlgBase::OnEraseBkgnd(HDC) {
    return TRUE;
}

void CDlgBase::OnNcPaint() {
    if (m_nNcPainted != 0) {
        return;
    }
    m_nNcPainted = 1;
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
    if (window == client) {
        return;
    }
    HDC dc = GetWindowDC();
    if (dc != nullptr) {
        HGDIOBJ previous = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        PatBlt(dc, 0, 0, window.Width(), window.Height(), PATCOPY);
        SelectObject(dc, previous);
        ReleaseDC(dc);
    }
}

void DuiNoteControlPlaced(CControlBase* control) {
    if (auto* dialog = dynamic_cast<CDlgBase*>(control->GetParent())) {
        dialog->NoteControlPlaced(control);
    }
}

std::vector<CControlBase*> CDlgBase::ControlsMeeting(const RECT& area) {
    CRect client;
    if (m_hWnd != nullptr) {
        GetClientRect(&client);
    }
    std::vector<std::uint32_t> places;
    m_paintIndex.Query(area, client, places);
    std::vector<CControlBase*> controls;
    controls.reserve(places.size());
    for (const std::uint32_t place : places) {
        controls.push_back(m_paintIndex.At(place));
    }
    return controls;
}

void CDlgBase::DrawControl(CDC& dc, const CRect& rcUpdate) {
    const CDuiBoundLog pass;  // a bound the controls' draws meet logs once per paint
    // Only the controls over the update rectangle: every other one's Draw
    // would return at its own test.
    const std::vector<CControlBase*> controls = ControlsMeeting(rcUpdate);
    if (CDuiOcclusion::AnyCovers(controls)) {
        CDuiOcclusion::DrawUncovered(controls, dc, rcUpdate);
        return;
    }
    for (CControlBase* control : controls) {
        control->Draw(dc, rcUpdate);
    }
}

void CDlgBase::ResetControlsUpdate() {
    ForEachControlInDrawOrder([&](CControlBase* control) { control->SetUpdate(FALSE, m_crlBack); });
    if (m_hWnd != nullptr) {
        InvalidateRect(nullptr, TRUE);
    }
}

int CDlgBase::OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* control) {
    if (control == nullptr) {
        return 0;
    }
    if (update) {
        control->SetUpdate(FALSE, m_crlBack);
    }
    if (!m_bInit) {
        return 0;
    }
    // Controls painted after the requesting one over the same place are
    // drawn again too, or the repaint would cover them: found once, by the
    // paint that serves this request with every other made before it.
    const CRect requested(left, top, right, bottom);
    m_damage.Add(control, requested);
    if (m_hWnd != nullptr && !CDuiQuietRequest::Active()) {
        InvalidateRect(&requested, TRUE);
    }
    return 0;
}

void CDlgBase::ServeRepaintRequests() {
    if (m_damage.IsEmpty()) {
        return;
    }
    std::vector<std::pair<CControlBase*, RECT>> requests;
    m_damage.ForEachRequest(
        [&](CControlBase* requester, const RECT& rect) { requests.emplace_back(requester, rect); });
    const std::size_t listed =
        m_vecArea.size() + m_vecBaseArea.size() + m_vecControl.size() + m_vecBaseControl.size();
    if (requests.size() * 8 > listed) {
        // Requests from many of the controls (a resize places them all):
        // one walk over every control serves them all.
        const CRect area =
            m_damage.Walk([&](const auto& visit) { ForEachControlInDrawOrder(visit); },
                          [&](CControlBase* control) { control->SetUpdate(FALSE, m_crlBack); });
        if (m_hWnd != nullptr && !area.IsRectEmpty()) {
            InvalidateRect(&area, TRUE);
        }
        return;
    }
    // Otherwise, for each request, the shown controls drawn after its
    // requester over its rectangle, found by the index; the request of a
    // requester deleted, or no longer in the four lists (taken out, moved
    // into a panel): every shown control over it, as in the walk.
    CRect client;
    if (m_hWnd != nullptr) {
        GetClientRect(&client);
    }
    const RECT unplaced = m_damage.GetUnplaced();
    std::vector<std::uint32_t> marked;
    std::vector<std::uint32_t> places;
    const auto markOver = [&](const RECT& rect, std::int64_t after) {
        if (::IsRectEmpty(&rect)) {
            return;
        }
        m_paintIndex.Query(rect, client, places);
        for (const std::uint32_t place : places) {
            if (static_cast<std::int64_t>(place) <= after) {
                continue;
            }
            CControlBase* control = m_paintIndex.At(place);
            const RECT bounds = control->GetRect();
            RECT overlap{};
            if (::IntersectRect(&overlap, &bounds, &rect) && control->IsControlVisible()) {
                marked.push_back(place);
            }
        }
    };
    // A control that shows what lies beneath it moved, asking or drawn
    // again, shows the change elsewhere in its place: the controls over any
    // of it are drawn again too (once for each such control).
    std::vector<std::uint32_t> moving;
    std::uint64_t build = 0;
    const auto markOverMoving = [&](std::uint32_t place) {
        if (m_paintIndex.GetBuildCount() != build) {
            return;  // the places are the old lists': the pass runs again
        }
        CControlBase* control = m_paintIndex.At(place);
        if (std::find(moving.begin(), moving.end(), place) == moving.end() &&
            control->MovesWhatLiesBeneath()) {
            moving.push_back(place);
            markOver(control->GetRect(), place);
        }
    };
    // Twice at most: a query that finds a list changed unseen builds the
    // index again, and the places taken before it are the old lists'.
    for (int pass = 0; pass < 2; ++pass) {
        m_paintIndex.Prepare(client);
        build = m_paintIndex.GetBuildCount();
        marked.clear();
        moving.clear();
        markOver(unplaced, -1);
        for (const auto& [requester, rect] : requests) {
            const std::int64_t place = m_paintIndex.PlaceOf(requester);  // -1 when not placed
            markOver(rect, place);
            if (place >= 0) {
                markOverMoving(static_cast<std::uint32_t>(place));
            }
        }
        // Those it marks may be such controls too.
        for (std::size_t i = 0; i < marked.size(); ++i) {
            markOverMoving(marked[i]);
        }
        if (m_paintIndex.GetBuildCount() == build) {
            break;
        }
    }
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    // Marked once each, in drawing order (the index is built again only by
    // a query, so the places stay valid while the marks run).
    CRect area;
    for (const std::uint32_t place : marked) {
        CControlBase* control = m_paintIndex.At(place);
        const RECT rect = control->GetRect();
        area.UnionRect(&area, &rect);
        control->SetUpdate(FALSE, m_crlBack);
    }
    m_damage.Clear();
    if (m_hWnd != nullptr && !area.IsRectEmpty()) {
        InvalidateRect(&area, TRUE);
    }
}

void CDlgBase::InitBackground() {
    DuiSystem* ui = DuiSystem::Instance();
    int kind = SKIN_PICTURE;
    int picture = 0;
    COLORREF colour = 0;
    CString file;
    bool useDefault = false;
    if (!m_strBkImg.IsEmpty()) {
        const CString image = m_strBkImg.Left(5) == L"skin:" ? ui->GetSkin(m_strBkImg) : m_strBkImg;
        if (image.Find(L'.') < 0) {
            kind = SKIN_PICTURE;
            picture = _wtoi(image);
        } else {
            kind = SKIN_FILE;
            file = image;
        }
    } else if (const COLORREF background = m_crlBackTransParent.GetColor(); background != 0) {
        kind = SKIN_COLOUR;
        colour = background;
    } else if (!DuiSystem::GetSkinSetting(kind, picture, colour, file)) {
        useDefault = true;
    }

    if (!useDefault) {
        switch (kind) {
            case SKIN_COLOUR:
                m_crlBack = colour;
                m_bDrawImage = FALSE;
                ResetControlsUpdate();
                return;
            case SKIN_FILE:
                LoadBackgroundFile(file);
                return;
            case SKIN_PICTURE:
                if (picture != 0) {
                    CBitmap bitmap;
                    SIZE size{};
                    if (LoadBitmapFromResource(static_cast<UINT>(picture), L"PNG", bitmap, size)) {
                        m_sizeBKImage = size;
                        ComposeBackground(bitmap);
                    }
                    return;
                }
                break;
            default:
                return;
        }
    }
    LoadBackgroundFile(ui->GetSkin(L"SKIN_PIC_0"));
}

BOOL CDlgBase::LoadBackgroundFile(const CString& path) {
    // The picture every user of the file shares: a window keeps only the
    // part of it that it can show.
    Gdiplus::Image* loaded = nullptr;
    if (path.IsEmpty() || !DuiSystem::Instance()->LoadSharedPictureFile(path, loaded)) {
        return FALSE;
    }
    std::unique_ptr<Gdiplus::Image> picture(loaded);
    const SIZE size{static_cast<LONG>(picture->GetWidth()), static_cast<LONG>(picture->GetHeight())};
    CRect client;
    if (m_hWnd != nullptr) {
        GetClientRect(&client);
    }
    const SIZE part = ShownBackgroundPart(size, SIZE{client.Width(), client.Height()});
    CBitmap bitmap;
    if (!PictureOverBlack(*picture, part, bitmap)) {
        return FALSE;
    }
    COLORREF average = m_crlBack;
    const bool averaged = GetAverageColor(*picture, average) != FALSE;
    m_pBackgroundPicture = std::move(picture);
    m_sizeBKImage = size;
    ComposeBackgroundPart(bitmap, part, averaged ? &average : nullptr, true);
    return TRUE;
}

SIZE CDlgBase::ShownBackgroundPart(SIZE size, SIZE client) const {
    return SIZE{std::min<LONG>(size.cx, std::max<LONG>({client.cx, m_nWidth, 1})),
                std::min<LONG>(size.cy, std::max<LONG>({client.cy, m_nHeight, 1}))};
}

void CDlgBase::ComposeShownBackground(SIZE client) {
    if (m_pBackgroundPicture == nullptr) {
        return;
    }
    const SIZE part = ShownBackgroundPart(m_sizeBKImage, client);
    if (part.cx <= m_sizeBKComposed.cx && part.cy <= m_sizeBKComposed.cy) {
        return;
    }
    const SIZE grown{std::max(part.cx, m_sizeBKComposed.cx), std::max(part.cy, m_sizeBKComposed.cy)};
    CBitmap bitmap;
    if (PictureOverBlack(*m_pBackgroundPicture, grown, bitmap)) {
        // The fill colour stays what the whole picture gave.
        // The pixels composed before stay as they were: no control redraws.
        const COLORREF fill = m_crlBack;
        ComposeBackgroundPart(bitmap, grown, &fill, false);
    }
}

void CDlgBase::ComposeBackground(CBitmap& bitmap) {
    m_pBackgroundPicture.reset();
    COLORREF average = m_crlBack;
    bool averaged = false;
    if (bitmap.GetSafeHandle() != nullptr && m_sizeBKImage.cx > 0 && m_sizeBKImage.cy > 0) {
        HDC windowDc = GetDC();
        averaged = GetAverageColor(windowDc, bitmap, m_sizeBKImage, average) != FALSE;
        ReleaseDC(windowDc);
    }
    ComposeBackgroundPart(bitmap, m_sizeBKImage, averaged ? &average : nullptr, true);
}

void CDlgBase::ComposeBackgroundPart(CBitmap& bitmap, SIZE part, const COLORREF* average, bool changed) {
    // Fades lie only along a side where the picture is smaller than the
    // window, where the part holds the whole picture.
    m_nOverRegioX = m_sizeBKImage.cx < m_nWidth - 2 ? std::min<int>(m_sizeBKImage.cx - 2, 100) : 0;
    m_nOverRegioY = m_sizeBKImage.cy < m_nHeight - 2 ? std::min<int>(m_sizeBKImage.cy - 2, 100) : 0;
    const int width = part.cx;
    const int height = part.cy;
    if (bitmap.GetSafeHandle() == nullptr || width <= 0 || height <= 0) {
        return;
    }
    m_bDrawImage = TRUE;
    m_sizeBKComposed = part;

    HDC windowDc = GetDC();
    CDC* window = CDC::FromHandle(windowDc);
    if (m_MemBKDC.GetSafeHdc() != nullptr) {
        if (m_pOldMemBK != nullptr) {
            m_MemBKDC.SelectObject(m_pOldMemBK);
            m_pOldMemBK = nullptr;
        }
        m_MemBKDC.DeleteDC();
    }
    m_MemBK.DeleteObject();
    m_MemBKDC.CreateCompatibleDC(window);
    m_MemBK.CreateCompatibleBitmap(window, width, height);
    m_pOldMemBK = m_MemBKDC.SelectObject(&m_MemBK);

    if (average != nullptr) {
        m_crlBack = *average;
    }
    m_MemBKDC.FillSolidRect(0, 0, width, height, m_crlBack);

    CDC source;
    source.CreateCompatibleDC(window);
    CBitmap* previous = source.SelectObject(&bitmap);
    const int fadeX = m_nOverRegioX;
    const int fadeY = m_nOverRegioY;
    HDC target = m_MemBKDC.GetSafeHdc();
    if (fadeX == 0 && fadeY == 0) {
        m_MemBKDC.BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);
    } else if (fadeX == 0) {
        m_MemBKDC.BitBlt(0, 0, width, height - fadeY, &source, 0, 0, SRCCOPY);
        AlphaGradientV(target, source, RECT{0, height - fadeY, width, height}, POINT{0, height - fadeY}, 0,
                       100);
    } else if (fadeY == 0) {
        m_MemBKDC.BitBlt(0, 0, width - fadeX, height, &source, 0, 0, SRCCOPY);
        AlphaGradientH(target, source, RECT{width - fadeX, 0, width, height}, POINT{width - fadeX, 0}, 0,
                       100);
    } else {
        const int edge = std::min(fadeX, fadeY);
        m_MemBKDC.BitBlt(0, 0, width - edge, height - edge, &source, 0, 0, SRCCOPY);
        AlphaCornerFade(target, source, 0, 0, width, height, edge);
        AlphaGradientH(target, source, RECT{width - edge, 0, width, height - edge}, POINT{width - edge, 0}, 0,
                       100);
        AlphaGradientV(target, source, RECT{0, height - edge, width - edge, height}, POINT{0, height - edge},
                       0, 100);
    }
    source.SelectObject(previous);
    ReleaseDC(windowDc);
    if (changed) {
        ResetControlsUpdate();
    }
}

BOOL CDlgBase::OnSkinButton() {
    CControlBase* button = GetBaseControl(L"button.skin");
    if (button == nullptr) {
        return FALSE;
    }
    // The chooser opens below the button, reaching back to its left.
    CRect rect(button->GetRect());
    rect.OffsetRect(-95, rect.Height());
    ClientToScreen(&rect);
    // Ours until its window exists; a chooser that got none is deleted there.
    auto owned = std::make_unique<CDlgSkin>();
    owned->LoadXmlFile(DuiSystem::Instance()->GetXmlFile(L"dlg_skin"));
    CDlgSkin* chooser = CDlgPopup::GiveToWindow(
        std::move(owned), [&](CDlgSkin& made) { return made.Create(this, rect, MSG_POPUP_SKIN); });
    if (chooser == nullptr) {
        return FALSE;
    }
    return chooser->ShowWindow(SW_SHOW);
}

LRESULT CDlgBase::OnSkinChange(WPARAM wParam, LPARAM lParam) {
    if (wParam == kSkinChosen) {
        const auto* notice = reinterpret_cast<const SkinNotice*>(lParam);
        if (notice == nullptr) {
            return 0;
        }
        if (notice->type == 1) {
            m_crlBack = FromRgbValue(notice->colour);
            m_bDrawImage = FALSE;
            ResetControlsUpdate();
            DuiSystem::SetSkinSetting(SKIN_COLOUR, 0, m_crlBack, CString());
            DuiSystem::ResetAllDialogSkins();
        } else if (notice->type == 0) {
            CString name;
            name.Format(L"SKIN_PIC_%d", notice->pictureIndex);
            const CString path = DuiSystem::Instance()->GetSkin(name);
            LoadBackgroundFile(path);
            DuiSystem::SetSkinSetting(SKIN_FILE, 0, 0, path);
            DuiSystem::ResetAllDialogSkins();
        }
    } else if (wParam == kSkinFileWanted) {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                           L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg||", this);
        dialog.m_ofn.lpstrTitle = L"Open";
        if (dialog.DoModal() == IDOK) {
            const CString path = dialog.GetPathName();
            if (HasPictureExtension(path)) {
                LoadBackgroundFile(path);
                DuiSystem::SetSkinSetting(SKIN_FILE, 0, 0, path);
                DuiSystem::ResetAllDialogSkins();
            }
        }
    }
    return 0;
}

LRESULT CDlgBase::OnRefreshSkin(WPARAM, LPARAM) {
    for (auto* list : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}) {
        const std::vector<CControlBase*> controls = *list;
        for (CControlBase* control : controls) {
            control->RefreshSkin();
            control->SetUpdate(FALSE, 0);
        }
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return 0;
}

CControlBase* CDlgBase::CreateFramePicture(const CRect& rcClient) {
    auto* frame = new CDuiPicture(m_hWnd, this, ID_FRAME_PICTURE, rcClient, TRUE);
    frame->SetAttribute(L"image", m_strFramePicture, TRUE);
    if (m_nFrameWLT != 0) {
        frame->SetFrameCorners(m_nFrameWLT, m_nFrameHLT, m_nFrameWRB, m_nFrameHRB);
    } else {
        frame->SetShowMode(PictureModeFrame, m_nFrameSize);
    }
    frame->SetPosStr(L"0,0,-0,-0", TRUE);
    return frame;
}
