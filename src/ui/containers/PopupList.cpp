/*
 * Keeps a column of rows in content coordinates and turns it into a popup window that paints,
 * scrolls and answers the mouse and the keys. Adding, deleting or selecting a row ends in
 * LayoutItems, which places the rows and the delete button and sets the window size and the scroll
 * bar; painting and hit tests read those results. GetScrollOffset links the two coordinate
 * systems: painting subtracts it, mouse handling adds it. RowsAcross searches the rows by halves
 * and so relies on the order that the layout gives them. Choosing a row or clicking its delete
 * button only sends an event to the owner; the row stays until DeleteItem is called.
 */
#include "ui/containers/PopupList.h"

#include <algorithm>
#include <cstdint>

#include "core/color/Color.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "ui/containers/DuiComboBox.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiImageDraw.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"

CPopupList::CPopupList() : m_strFont(DuiSystem::GetDefaultFont(CString())) {
    m_pScrollV = new CDuiScrollVertical(nullptr, this, 1, CRect(-8, 0, 0, 0), TRUE);
    m_vecControl.push_back(m_pScrollV);
}

// Frees the row images here because PopupListItem holds a plain pointer and has no destructor of
// its own. The scroll bar is not deleted here, since it was entered in the controls list.
CPopupList::~CPopupList() {
    for (PopupListItem& item : m_vecItem) {
        delete item.pImage;
        item.pImage = nullptr;
    }
    delete m_pHeadImage;
    m_pHeadImage = nullptr;
    delete m_pDeleteImage;
    m_pDeleteImage = nullptr;
    // A combo box that opened the list forgets it, so that its next press
    // opens a new one.
    if (CDuiObject* owner = GetParent(); owner != nullptr && owner->IsClassName(L"combobox")) {
        if (auto* combo = dynamic_cast<CDuiComboBox*>(owner)) {
            combo->OnPopupListDestroyed();
        }
    }
    // The pointer leads to the owner's handle variable, not to a copy of the handle. It is read
    // only now, so an owner that has set its handle to null gets no message, and the variable
    // itself must still exist at this point.
    if (m_pNotifyWnd != nullptr && *m_pNotifyWnd != nullptr) {
        ::SendMessage(*m_pNotifyWnd, MSG_POPUP_LIST_DESTROYED, 1, 1);
    }
}

// ---- Attributes and loading --------------------------------------------------------------------

HRESULT CPopupList::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base class gets the first try; a name is looked up here only when the base answers
    // E_FAIL.
    const HRESULT result = CDlgPopup::SetAttribute(name, value, loading);
    if (result != E_FAIL) {
        return result;
    }
    if (name == L"img-scroll") {
        return SetScrollImage(value, loading);
    }
    if (name == L"scroll-width") {
        // Nothing is laid out again here. The width is one of the values LayoutItems compares, so
        // the next layout places all rows anew.
        m_nScrollWidth = ParseLayoutNumber(value);
        return 1;
    }
    return E_FAIL;
}

// Builds one row from each "item" child and skips other elements. The rows go through AddItem, so
// the first one becomes the selection if there was none.
int CPopupList::Load(DuiXmlNode element, BOOL loadChildren) {
    if (!CDlgPopup::Load(element, loadChildren)) {
        return 0;
    }
    DuiSystem::ForEachXmlChild(element, [this](DuiXmlNode child) {
        if (CString(child.Name()) != L"item") {
            return;
        }
        CString name = child.Attribute(L"name").Value();
        CString desc = child.Attribute(L"desc").Value();
        CString value = child.Attribute(L"value").Value();
        ParseDuiString(name);
        ParseDuiString(desc);
        ParseDuiString(value);
        CColor text = ParseColor(child.Attribute(L"crtext").Value(), 0xFF001423);
        CColor descColour = ParseColor(child.Attribute(L"crdesc").Value(), 0xFFFFFFFF);
        CString image = child.Attribute(L"image").Value();
        // The skin name is replaced before the test for a dot below, so a skin entry may lead
        // either to a file or to a resource number.
        if (image.Left(5) == L"skin:") {
            image = DuiSystem::Instance()->GetSkin(image);
        }
        UINT resourceId = 0;
        // An image text without a dot is read as a resource number: "120" gives id 120 and an
        // empty file name, while "a.png" stays a file. Text that is not a number gives 0, which
        // AddItemWithRightDesc takes as no resource.
        if (!image.IsEmpty() && image.Find(L'.') < 0) {
            resourceId = static_cast<UINT>(StrToIntW(image.GetString()));
            image.Empty();
        }
        AddItem(name, desc, value, resourceId, image, text.GetColor(), descColour.GetColor());
    });
    return 1;
}

HRESULT CPopupList::SetScrollImage(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString reference;
    if (!DuiSystem::ResolveImageReference(value, reference)) {
        return E_FAIL;
    }
    if (!m_pScrollV->LoadImageText(reference)) {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

// Replaces the image that the reference names. The old one is deleted and the pointer cleared
// before loading, so a failed load leaves null and not a dangling pointer. The resource id and
// type count only when the file name is empty.
BOOL CPopupList::LoadListImage(UINT resourceId, const CString& resourceType, const CString& file,
                               Gdiplus::Image*& image) {
    delete image;
    image = nullptr;
    Gdiplus::Image* loaded = nullptr;
    const BOOL ok = file.IsEmpty() ? LoadImageFromResource(resourceId, resourceType, m_bImageUseECM, loaded)
                                   : DuiSystem::Instance()->LoadImageFile(file, m_bImageUseECM, loaded);
    if (!ok || loaded == nullptr) {
        delete loaded;
        return FALSE;
    }
    image = loaded;
    return TRUE;
}

// The head image holds two frames side by side, for unselected and selected rows, so one frame is
// half the width: a 40 by 20 image gives frames of 20 by 20.
BOOL CPopupList::SetHeadImage(UINT resourceId, const CString& resourceType) {
    const BOOL ok = LoadListImage(resourceId, resourceType, CString(), m_pHeadImage);
    m_sizeHeadImage =
        ok ? SIZE{static_cast<int>(m_pHeadImage->GetWidth()) / 2, static_cast<int>(m_pHeadImage->GetHeight())}
           : SIZE{0, 0};
    return ok;
}

BOOL CPopupList::SetHeadImage(const CString& file) {
    const BOOL ok = !file.IsEmpty() && LoadListImage(0, CString(), file, m_pHeadImage);
    m_sizeHeadImage =
        ok ? SIZE{static_cast<int>(m_pHeadImage->GetWidth()) / 2, static_cast<int>(m_pHeadImage->GetHeight())}
           : SIZE{0, 0};
    return ok;
}

// The delete image is a strip of four frames, so a 64 pixel wide image gives frames of 16.
// LayoutItems computes the button's rectangle from this size, so the rectangle follows at the next
// layout.
BOOL CPopupList::SetDeleteImage(UINT resourceId, const CString& resourceType) {
    const BOOL ok = LoadListImage(resourceId, resourceType, CString(), m_pDeleteImage);
    m_sizeDeleteImage = ok ? SIZE{static_cast<int>(m_pDeleteImage->GetWidth()) / 4,
                                  static_cast<int>(m_pDeleteImage->GetHeight())}
                           : SIZE{0, 0};
    return ok;
}

BOOL CPopupList::SetDeleteImage(const CString& file) {
    const BOOL ok = !file.IsEmpty() && LoadListImage(0, CString(), file, m_pDeleteImage);
    m_sizeDeleteImage = ok ? SIZE{static_cast<int>(m_pDeleteImage->GetWidth()) / 4,
                                  static_cast<int>(m_pDeleteImage->GetHeight())}
                           : SIZE{0, 0};
    return ok;
}

// Sets the font of the names and of the description under the selected name. Right-hand
// descriptions keep their own size, m_nFontDescWidth. Nothing is laid out or repainted here.
void CPopupList::SetFont(const CString& face, int size, int style) {
    m_strFont = DuiSystem::GetDefaultFont(face);
    m_nFontWidth = size;
    m_nFontStyle = style;
}

// ---- Rows --------------------------------------------------------------------------------------

int CPopupList::AddItem(const CString& name, const CString& desc, const CString& value, UINT resourceId,
                        const CString& imageFile, DWORD clrText, DWORD clrDesc) {
    // Passes an empty right-hand description, which makes DrawWindow use the description under the
    // name instead; the black given for its colour is then never painted.
    return AddItemWithRightDesc(name, desc, CString(), value, resourceId, imageFile, clrText, clrDesc,
                                0xFF000000);
}

int CPopupList::AddItemWithRightDesc(const CString& name, const CString& desc, const CString& rightDesc,
                                     const CString& value, UINT resourceId, const CString& imageFile,
                                     DWORD clrText, DWORD clrDesc, DWORD clrRightDesc) {
    PopupListItem item;
    item.nResourceID = resourceId;
    item.strImageFile = imageFile;
    item.strName = name;
    item.strDesc = desc;
    item.strRightDesc = rightDesc;
    item.strValue = value;
    item.clrText = clrText;
    item.clrDesc = clrDesc;
    item.clrRightDesc = clrRightDesc;
    Gdiplus::Image* image = nullptr;
    // The file comes first and the resource is the fallback, used when the file is missing, fails
    // to load or yields an image whose status is not Ok. Such a bad image is deleted before the
    // second try.
    if (!imageFile.IsEmpty() && DuiSystem::Instance()->LoadImageFile(imageFile, FALSE, image) &&
        image != nullptr && image->GetLastStatus() == Gdiplus::Ok) {
        item.pImage = image;
    } else {
        delete image;
        image = nullptr;
        if (resourceId != 0 && LoadImageFromResource(resourceId, L"PNG", m_bImageUseECM, image) &&
            image != nullptr) {
            item.pImage = image;
        } else {
            delete image;
        }
    }
    if (item.pImage != nullptr) {
        item.sizeImage =
            SIZE{static_cast<int>(item.pImage->GetWidth()), static_cast<int>(item.pImage->GetHeight())};
    }
    // This count decides between single-line and two-line layout without a walk over the rows.
    // DeleteItem must take off exactly what is added here.
    m_nDescRows += item.strDesc.IsEmpty() ? 0 : 1;
    // The copy in the vector takes over the image pointer. The local item frees nothing when it
    // goes out of scope, so the image has one owner.
    m_vecItem.push_back(item);
    if (m_nSelectItem < 0) {
        m_nSelectItem = 0;
    }
    LayoutItems(TRUE);
    return static_cast<int>(m_vecItem.size());
}

// Removes a row and its image; a row out of range changes nothing and gives FALSE.
BOOL CPopupList::DeleteItem(int row) {
    if (row < 0 || row >= static_cast<int>(m_vecItem.size())) {
        return FALSE;
    }
    delete m_vecItem[static_cast<size_t>(row)].pImage;
    // Must come before the erase, while the index still names the row being removed.
    m_nDescRows -= m_vecItem[static_cast<size_t>(row)].strDesc.IsEmpty() ? 0 : 1;
    m_vecItem.erase(m_vecItem.begin() + row);
    // Rows before the deleted one keep their places, those after it move up. Deleting row 3 of 10
    // leaves rows 0 to 2 valid, so the layout can start again at row 3.
    m_rowsLaidOut.rows = std::min(m_rowsLaidOut.rows, row);
    // The selection keeps its index, so the next row takes the place of a deleted selected one.
    // Only when the index runs past the end does it step back; deleting the last remaining row
    // turns 0 into -1, which means no selection.
    if (m_nSelectItem >= static_cast<int>(m_vecItem.size())) {
        --m_nSelectItem;
    }
    LayoutItems(TRUE);
    return TRUE;
}

// Selects the first row with this value, so later duplicates are not reached. An unknown value
// leaves the selection as it is.
void CPopupList::SetSelectItem(const CString& value) {
    for (int i = 0; i < static_cast<int>(m_vecItem.size()); ++i) {
        if (m_vecItem[static_cast<size_t>(i)].strValue == value) {
            m_nSelectItem = i;
            LayoutItems(TRUE);
            if (m_hWnd != nullptr) {
                InvalidateRect(nullptr, TRUE);
            }
            return;
        }
    }
}

// On a row out of range the caller's string is left untouched.
BOOL CPopupList::GetItemName(int row, CString& name) const {
    if (row < 0 || row >= static_cast<int>(m_vecItem.size())) {
        return FALSE;
    }
    name = m_vecItem[static_cast<size_t>(row)].strName;
    return TRUE;
}

BOOL CPopupList::GetItemValue(int row, CString& value) const {
    if (row < 0 || row >= static_cast<int>(m_vecItem.size())) {
        return FALSE;
    }
    value = m_vecItem[static_cast<size_t>(row)].strValue;
    return TRUE;
}

// Computes all places from the rows, the selection and the sizes. In two-line mode the selected
// row is 44 pixels high and its neighbours 33, so a new selection moves other rows too. Pass TRUE
// to bring the selected row into view; the mouse passes FALSE, so that the list does not scroll
// under the pointer.
void CPopupList::LayoutItems(BOOL scrollToSelection) {
    const int rows = static_cast<int>(m_vecItem.size());
    m_bSingleLine = m_nDescRows == 0 ? TRUE : FALSE;
    // Held within the bounds of a position, however many rows of whatever
    // height.
    m_nContentHeight = ClampPosCoordinate(std::int64_t{rows} * m_nItemHeight + std::int64_t{2} * m_nPadding +
                                          (m_bSingleLine ? 0
                                           : rows == 1   ? 20
                                                         : 38));
    // A height limit of 0 means no limit: the window then grows with its content and never
    // scrolls.
    const bool scrolling = m_nHeightLimit > 0 && m_nContentHeight > m_nHeightLimit;
    // A row's place depends on the rows before it, the selection, the modes
    // and the sizes: rows laid out for the same ones keep their places, so
    // rows added one by one cost one row each.
    const RowsLaidOut now{0,          m_nSelectItem, m_bSingleLine, scrolling, m_nListWidth,
                          m_nPadding, m_nItemHeight, m_nScrollWidth};
    int first = 0;
    // With 100 rows in place and one added, first is 100 and only the new row is computed. A
    // changed selection, mode or size fails the comparison and starts again at row 0. Any new
    // value that affects a row's place has to join RowsLaidOut, or old rectangles would be kept.
    if (m_rowsLaidOut.rows <= rows && m_rowsLaidOut.SamePlaces(now)) {
        first = m_rowsLaidOut.rows;
    }
    int y = first > 0 ? m_vecItem[static_cast<size_t>(first - 1)].rcItem.bottom : m_nPadding;
    // With the default sizes the rows end at 191 - 8 - 2 = 181 beside the bar and at 191 - 2 = 189
    // without it.
    const int right = scrolling ? m_nListWidth - m_nScrollWidth - 2 : m_nListWidth - m_nPadding;
    for (int i = first; i < rows; ++i) {
        PopupListItem& item = m_vecItem[static_cast<size_t>(i)];
        int height = m_nItemHeight;
        if (!m_bSingleLine && m_nSelectItem >= 0) {
            if (i == m_nSelectItem) {
                height = 44;
            } else if (i == m_nSelectItem - 1 || i == m_nSelectItem + 1) {
                height = 33;
            }
        }
        // The rows end before the bar whenever it shows, so no text runs
        // under it.
        const int bottom = ClampPosCoordinate(std::int64_t{y} + height);
        item.rcItem.SetRect(m_nPadding, y, right, bottom);
        y = bottom;
    }
    // Recorded only after the loop, when the rectangles really match these values.
    m_rowsLaidOut = now;
    m_rowsLaidOut.rows = rows;
    // Emptied first, so that without a selected row no point can hit the delete button.
    m_rcDelete.SetRectEmpty();
    if (m_nSelectItem >= 0 && m_nSelectItem < rows) {
        const CRect& row = m_vecItem[static_cast<size_t>(m_nSelectItem)].rcItem;
        // The button sits at the right of the selected row, centred one pixel low. In a row 44
        // high, a frame of 16 by 16 starts (44 - 16) / 2 + 1 = 15 below the row's top. The
        // rectangle is in content coordinates, like the rows.
        const int left = m_nListWidth - m_nPadding - m_sizeDeleteImage.cx - 7;
        const int top = row.top + (row.Height() - m_sizeDeleteImage.cy) / 2 + 1;
        m_rcDelete.SetRect(left, top, left + m_sizeDeleteImage.cx, top + m_sizeDeleteImage.cy);
    }
    if (m_hWnd != nullptr) {
        // With a limit set the window takes that height; otherwise it takes the height of the
        // content. Before the window exists only the rectangles are computed.
        SetWindowPos(nullptr, 0, 0, m_nListWidth, m_nHeightLimit > 0 ? m_nHeightLimit : m_nContentHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (scrolling && scrollToSelection) {
        m_pScrollV->SetRect(m_nListWidth - 1 - m_nScrollWidth, 1, m_nListWidth - 1, m_nHeightLimit - 1);
        if (m_nSelectItem >= 0 && m_nSelectItem < rows) {
            const CRect& row = m_vecItem[static_cast<size_t>(m_nSelectItem)].rcItem;
            const int view = m_nHeightLimit - 2;
            // Scroll positions run over the whole content height, pixel offsets only over the part
            // that does not fit, and this ratio converts between them. With content 500 and view
            // 200 it is 500 / 300, so position 250 is offset 150. The divisor cannot be zero: the
            // content is higher than the limit here, and the view is 2 less than the limit.
            const double ratio = static_cast<double>(m_nContentHeight) / (m_nContentHeight - view);
            const double offset = m_pScrollV->GetScrollCurrentPos() / ratio;
            // A row that ends below the view is brought to its lower edge, one that starts above
            // it to the upper edge. In the example above, a row with bottom 380 needs offset 180,
            // so the position becomes 300. A row fully in view changes nothing.
            if (row.bottom - view >= offset) {
                m_pScrollV->SetScrollCurrentPos(static_cast<int>((row.bottom - view) * ratio));
            } else if (offset >= row.top) {
                m_pScrollV->SetScrollCurrentPos(static_cast<int>(row.top * ratio));
            }
        }
    }
    m_pScrollV->SetVisible(scrolling ? TRUE : FALSE);
    m_pScrollV->SetScrollMaxRange(m_nContentHeight);
}

// Gives a half-open range, and rows that merely touch an edge are left out. With rows at 2 to 26,
// 26 to 50 and 50 to 74, asking for 26 to 60 gives {1, 3}. The result is an empty range when no
// row reaches in.
std::pair<int, int> CPopupList::RowsAcross(int top, int bottom) const {
    const int rows = static_cast<int>(m_vecItem.size());
    if (m_nItemHeight < 0) {
        // Rows of a negative height go up the list: no order to search.
        return {0, rows};
    }
    // Rows lie one below the other: the first whose bottom passes the top,
    // up to the first whose top reaches the bottom.
    const auto begin =
        std::partition_point(m_vecItem.begin(), m_vecItem.end(),
                             [top](const PopupListItem& item) { return item.rcItem.bottom <= top; });
    const auto end = std::partition_point(
        begin, m_vecItem.end(), [bottom](const PopupListItem& item) { return item.rcItem.top < bottom; });
    return {static_cast<int>(begin - m_vecItem.begin()), static_cast<int>(end - m_vecItem.begin())};
}

// Converts the scroll position into pixels: with content 500, a client height of 200 and range
// 500, position 250 gives 250 * 300 / 500 = 150. Without a window the client counts as high as the
// content, so the offset is 0. The product is formed in 64 bits because position times height can
// exceed an int.
int CPopupList::GetScrollOffset() {
    const int range = m_pScrollV->GetScrollMaxRange();
    if (range <= 0) {
        // An empty list without padding has no content: nothing to scroll.
        return 0;
    }
    CRect client(0, 0, 0, m_nContentHeight);
    if (m_hWnd != nullptr) {
        GetClientRect(&client);
    }
    return static_cast<int>(static_cast<long long>(m_pScrollV->GetScrollCurrentPos()) *
                            (m_nContentHeight - client.Height()) / range);
}

// ---- Painting ----------------------------------------------------------------------------------

void CPopupList::DrawWindow(CDC& dc, CRect rcClient) {
    // Unless m_bNoFrame is set, a border one pixel wide is left unfilled around the background.
    CRect fill = rcClient;
    if (!m_bNoFrame) {
        fill.DeflateRect(1, 1);
    }
    dc.FillSolidRect(&fill, m_clrBack);

    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::FontFamily family(m_strFont.GetString());
    Gdiplus::Font nameFont(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_nFontStyle,
                           Gdiplus::UnitPixel);
    Gdiplus::Font descFont(&family, static_cast<Gdiplus::REAL>(m_nFontDescWidth), m_nFontStyle,
                           Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    // Copied after the settings above, so that the right-hand text shares the trimming, the
    // centring and the single line and differs only in its alignment.
    Gdiplus::StringFormat rightFormat(&format);
    rightFormat.SetAlignment(Gdiplus::StringAlignmentFar);
    Gdiplus::SolidBrush hover{Gdiplus::Color(m_clrHover)};

    const int offset = GetScrollOffset();
    // Only the rows that reach into the window show.
    const auto [first, end] = RowsAcross(rcClient.top + offset, rcClient.bottom + offset);
    for (int i = first; i < end; ++i) {
        const PopupListItem& item = m_vecItem[static_cast<size_t>(i)];
        CRect row = item.rcItem;
        row.OffsetRect(0, -offset);
        const bool selected = i == m_nSelectItem;
        // Leaves room for the icon that DrawWindowTop paints, whose side is the row height less 4.
        // A single-line row of 24 has an icon ending 21 pixels in and text at 25; a selected row
        // of 44 has one ending at 41 and text at 47.
        const int indent = item.pImage == nullptr ? 5 : (m_bSingleLine ? 25 : 47);
        const Gdiplus::RectF text(
            static_cast<Gdiplus::REAL>(row.left + indent), static_cast<Gdiplus::REAL>(row.top),
            static_cast<Gdiplus::REAL>(m_nListWidth - indent - 2), static_cast<Gdiplus::REAL>(row.Height()));
        if (selected) {
            graphics.FillRectangle(&hover, Gdiplus::Rect(row.left, row.top, row.Width(), row.Height()));
        }
        Gdiplus::SolidBrush nameBrush{Gdiplus::Color(item.clrText)};
        // A right-hand description takes precedence over the one under the name. It shares the
        // name's rectangle, so two long texts can overlap.
        if (!item.strRightDesc.IsEmpty()) {
            Gdiplus::SolidBrush rightBrush{Gdiplus::Color(item.clrRightDesc)};
            graphics.DrawString(item.strRightDesc.GetString(), -1, &descFont, text, &rightFormat,
                                &rightBrush);
            graphics.DrawString(item.strName.GetString(), -1, &nameFont, text, &format, &nameBrush);
        } else if (selected && !item.strDesc.IsEmpty()) {
            const Gdiplus::REAL half = static_cast<Gdiplus::REAL>(row.Height()) / 2;
            Gdiplus::RectF upper(text.X, text.Y + 1, text.Width, half);
            Gdiplus::RectF lower(text.X, text.Y + half, text.Width, half);
            Gdiplus::SolidBrush descBrush{Gdiplus::Color(item.clrDesc)};
            graphics.DrawString(item.strName.GetString(), -1, &nameFont, upper, &format, &nameBrush);
            graphics.DrawString(item.strDesc.GetString(), -1, &nameFont, lower, &format, &descBrush);
        } else {
            graphics.DrawString(item.strName.GetString(), -1, &nameFont, text, &format, &nameBrush);
        }
    }
}

void CPopupList::DrawWindowTop(CDC& dc, CRect rcClient) {
    // Paints the icons, the head frames over them and the delete button. It uses the same offset
    // and row search as DrawWindow, which keeps the icons beside their texts.
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    const int offset = GetScrollOffset();
    const auto [first, end] = RowsAcross(rcClient.top + offset, rcClient.bottom + offset);
    for (int i = first; i < end; ++i) {
        const PopupListItem& item = m_vecItem[static_cast<size_t>(i)];
        if (item.pImage == nullptr) {
            continue;
        }
        CRect row = item.rcItem;
        row.OffsetRect(0, -offset);
        const int side = row.Height() - 4;
        const CRect square(row.left + 1, row.top + 2, row.left + 1 + side, row.top + 2 + side);
        graphics.DrawImage(item.pImage, Gdiplus::Rect(square.left, square.top, side, side), 0, 0,
                           item.sizeImage.cx, item.sizeImage.cy, Gdiplus::UnitPixel);
        // Drawn after the icon so that it lies on top, and only for rows that have an icon.
        if (m_pHeadImage != nullptr) {
            const int frame = i == m_nSelectItem ? 1 : 0;
            DrawImageNineGrid(graphics, m_pHeadImage, square, frame * m_sizeHeadImage.cx, 0,
                              m_sizeHeadImage.cx, m_sizeHeadImage.cy, 5);
        }
    }
    if (m_pDeleteImage != nullptr && m_nSelectItem >= 0 &&
        m_nSelectItem < static_cast<int>(m_vecItem.size())) {
        CRect target = m_rcDelete;
        target.OffsetRect(0, -offset);
        // The delete state serves directly as the frame number, so the values of
        // PopupListDeleteState must follow the order of the frames in the strip.
        graphics.DrawImage(m_pDeleteImage,
                           Gdiplus::Rect(target.left, target.top, target.Width(), target.Height()),
                           m_nDeleteState * m_sizeDeleteImage.cx, 0, m_sizeDeleteImage.cx,
                           m_sizeDeleteImage.cy, Gdiplus::UnitPixel);
    }
}

void CCustomPopupList::DrawWindow(CDC& dc, CRect rcClient) {
    // The base painting is not called, so without a drawer neither background nor texts appear.
    // DrawWindowTop is not overridden and still paints the icons and the delete button.
    if (m_pDrawer != nullptr) {
        m_pDrawer->DrawPopupList(this, dc, rcClient);
    }
}

// ---- Mouse -------------------------------------------------------------------------------------

void CPopupList::UpdateDeleteState(CPoint content) {
    // Expects a point in content coordinates, because m_rcDelete is kept in them.
    if (m_nDeleteState == POPUPLIST_DELETE_PRESSED) {
        // A press on the button stays pending until the release decides.
        return;
    }
    if (m_pDeleteImage != nullptr && m_rcDelete.PtInRect(content)) {
        m_nDeleteState = POPUPLIST_DELETE_HOVER;
    } else {
        m_nDeleteState = POPUPLIST_DELETE_NORMAL;
    }
}

BOOL CPopupList::OnPopupMouseMove(CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Leaving the window ends a hover, but a pressed button stays pressed until the button is
    // released.
    if (!client.PtInRect(point)) {
        if (m_nDeleteState != POPUPLIST_DELETE_PRESSED) {
            m_nDeleteState = POPUPLIST_DELETE_NORMAL;
        }
        return TRUE;
    }
    const CPoint content(point.x, point.y + GetScrollOffset());
    const int rows = static_cast<int>(m_vecItem.size());
    if (m_nSelectItem >= 0 && m_nSelectItem < rows &&
        m_vecItem[static_cast<size_t>(m_nSelectItem)].rcItem.PtInRect(content)) {
        UpdateDeleteState(content);
    }
    const CRect bar(m_pScrollV->GetRect());
    // The bar lies in window coordinates, so it is tested with the raw point. Over the bar the
    // selection stays, or using the bar would select the rows beside it.
    if ((m_pScrollV->GetVisible() && bar.PtInRect(point)) || m_nSelectItem < 0) {
        return TRUE;
    }
    // A strip one pixel high finds the row under the pointer; in the padding the range is empty
    // and the selection stays.
    const auto [first, end] = RowsAcross(content.y, content.y + 1);
    for (int i = first; i < end; ++i) {
        if (m_vecItem[static_cast<size_t>(i)].rcItem.PtInRect(content)) {
            if (i != m_nSelectItem) {
                m_nSelectItem = i;
                if (m_nDeleteState != POPUPLIST_DELETE_PRESSED) {
                    m_nDeleteState = POPUPLIST_DELETE_NORMAL;
                }
            }
            LayoutItems(FALSE);
            // Repeated after the layout because the button has moved to the newly selected row;
            // the earlier check used its old place.
            UpdateDeleteState(content);
            break;
        }
    }
    return TRUE;
}

// A press counts for the delete button only if a mouse move has already set the hover state;
// elsewhere FALSE is returned and the release alone chooses the row.
BOOL CPopupList::OnPopupLButtonDown(CPoint) {
    if (m_nDeleteState == POPUPLIST_DELETE_HOVER) {
        m_nDeleteState = POPUPLIST_DELETE_PRESSED;
        return TRUE;
    }
    return FALSE;
}

// Decides what a click means. Without a pending delete press, a release on the selected row
// chooses it. With one, the release must hit the button again; anywhere else it cancels and does
// not choose the row either.
BOOL CPopupList::OnPopupLButtonUp(CPoint point) {
    const CPoint content(point.x, point.y + GetScrollOffset());
    const int selected = m_nSelectItem;
    const bool inSelected = selected >= 0 && selected < static_cast<int>(m_vecItem.size()) &&
                            m_vecItem[static_cast<size_t>(selected)].rcItem.PtInRect(content);
    if (m_nDeleteState != POPUPLIST_DELETE_PRESSED) {
        if (inSelected) {
            SendMessageToOwner(MSG_POPUPLIST_CHOOSE, m_uMessageID, selected);
        }
    } else {
        const bool onDelete = m_rcDelete.PtInRect(content) != FALSE;
        // Reset before the event is sent, so an owner that looks at the list or changes it from
        // its handler finds no pending press.
        m_nDeleteState = POPUPLIST_DELETE_NORMAL;
        if (onDelete) {
            SendMessageToOwner(MSG_POPUPLIST_DELETE, m_uMessageID, selected);
        }
    }
    // Runs after the event and with the window point, so the list must still exist when the
    // owner's handler returns.
    m_pScrollV->OnLButtonUp(0, point);
    return TRUE;
}

BOOL CPopupList::OnMouseWheel(UINT flags, short delta, CPoint point) {
    if (!m_pScrollV->GetVisible()) {
        return CWnd::OnMouseWheel(flags, delta, point);
    }
    // A turn away from the user has a positive delta and moves towards the start. One notch back
    // (-120) adds 120 to the position, which with content 500 and client height 200 is 72 pixels.
    // The inner max keeps the upper bound from falling below 0, since std::clamp needs ordered
    // bounds.
    const int position = std::clamp(m_pScrollV->GetScrollCurrentPos() - delta, 0,
                                    std::max(0, m_pScrollV->GetScrollMaxRange()));
    m_pScrollV->SetScrollCurrentPos(position);
    m_pScrollV->UpdateControl();
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

// ---- Keyboard ----------------------------------------------------------------------------------

void CPopupList::MoveSelection(int row) {
    // Does not check the row: callers pass one within the list, or -1 when it is empty. The TRUE
    // lets the view follow the keys.
    m_nSelectItem = row;
    LayoutItems(TRUE);
    if (m_hWnd != nullptr) {
        InvalidateRect(nullptr, TRUE);
    }
}

// Estimates the rows of one page from the number of whole pages in the content: 20 rows with
// content 484 and a page range of 200 make 2 pages, so 10 rows.
int CPopupList::PageRows() {
    const int rows = static_cast<int>(m_vecItem.size());
    const int pageRange = m_pScrollV->GetScrollPageRange();
    const int pages = pageRange > 0 ? m_nContentHeight / pageRange : 0;
    // A page larger than the content would divide by zero: all rows then.
    return pages > 0 ? rows / pages : rows;
}

BOOL CPopupList::OnPopupKeyDown(UINT key, UINT, UINT) {
    const int rows = static_cast<int>(m_vecItem.size());
    const bool scrolling = m_nHeightLimit > 0 && m_nContentHeight > m_nHeightLimit;
    switch (key) {
        case VK_RETURN:
            // The row is sent as it stands, so the owner receives -1 when nothing is selected.
            SendMessageToOwner(MSG_POPUPLIST_CHOOSE, m_uMessageID, m_nSelectItem);
            return TRUE;
        case VK_UP:
            if (m_nSelectItem < 0) {
                return FALSE;
            }
            // Up on the first row closes the list instead of wrapping to the end.
            if (m_nSelectItem == 0) {
                OnCloseWindow();
            } else {
                MoveSelection(m_nSelectItem - 1);
            }
            return TRUE;
        case VK_DOWN:
            // Also covers the empty list: -1 is not below 0 - 1, so nothing moves.
            if (m_nSelectItem < rows - 1) {
                MoveSelection(m_nSelectItem + 1);
                return TRUE;
            }
            return FALSE;
        case VK_NEXT:
            // A page step is one row short of a page, so one row stays in view as a link: with
            // pages of 10 the selection goes from 0 to 9. Without scrolling everything is in view
            // and the key jumps to the last row, or to -1 in an empty list.
            MoveSelection(scrolling ? std::min(m_nSelectItem + PageRows() - 1, rows - 1) : rows - 1);
            return FALSE;
        case VK_PRIOR:
            // The mirror of the step above, held at row 0; without scrolling it goes straight to
            // the first row, or to -1 if there is none.
            MoveSelection(scrolling ? std::max(m_nSelectItem - (PageRows() - 1), 0) : (rows > 0 ? 0 : -1));
            return FALSE;
        default:
            return FALSE;
    }
}
