/*
 * Builds a popup menu window from an XML layout or from single calls, lays its rows out, scrolls
 * them and closes the chain of open menus after a click. The XML loaders store owner, position and
 * message id first, because creating the window needs them; the row elements are then collected,
 * turned into controls and stacked. Making a row can widen the menu, so rows are laid out after
 * they have been made. The layout keeps unscrolled row rectangles, and drawing shifts them by the
 * scroll offset. The menu holds the hover and arrow images itself and hands its items plain
 * pointers, which are passed on again whenever an image is replaced.
 */
#include "ui/containers/DuiMenu.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "platform/window/Window.h"
#include "ui/containers/MenuItem.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/Rectangle.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiBoundLog.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/DuiXmlInclude.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {

constexpr DWORD kSeparatorColour = 0xFEE3E5E6;
// Height a separator takes in the stack; the line drawn is one pixel high. With y at 30 the line
// covers 31 to 32 and the next row starts at 34.
constexpr int kSeparatorRowHeight = 4;
// Files included into one another through "menu" stop at this depth, so a
// file that includes itself cannot recurse without end.
constexpr int kMaxIncludeDepth = 8;

// Steps over siblings with an empty name and returns an invalid node at the end, which is what
// stops the loops that call it. The search starts behind the given node, so that node itself is
// not returned.
DuiXmlNode NextElement(DuiXmlNode node) {
    for (node = node.NextSibling(); node.IsValid(); node = node.NextSibling()) {
        if (*node.Name() != L'\0') {
            return node;
        }
    }
    return DuiXmlNode();
}

// An invalid first child is returned as it is, so an element without children gives an invalid
// node just as the end of a sibling list does.
DuiXmlNode FirstElement(DuiXmlNode node) {
    DuiXmlNode child = node.FirstChild();
    if (child.IsValid() && *child.Name() == L'\0') {
        child = NextElement(child);
    }
    return child;
}

// The root of a menu layout: "menu", or "popup" as every other popup file.
DuiXmlNode MenuRoot(const DuiXmlDocument& document) {
    const DuiXmlNode root = document.Child(L"menu");
    return root.IsValid() ? root : document.Child(L"popup");
}

}  // namespace

// The font size lands in m_nFontWidth, which MakeItem uses as a pixel size.
CDuiMenu::CDuiMenu(const CString& fontFace, int fontSize, int fontStyle)
    : m_strFont(fontFace), m_nFontWidth(fontSize), m_nFontStyle(fontStyle) {
    // The scroll bar is an ordinary entry of the controls list as well as a member, so loops over
    // m_vecControl meet it too and have to tell it from the rows. Its id of 1 keeps
    // IsSeparatorLine from taking it for a separator.
    m_pScrollV = new CDuiScrollVertical(nullptr, this, 1, CRect(-8, 0, 0, 0), TRUE);
    m_vecControl.push_back(m_pScrollV);
}

CDuiMenu::~CDuiMenu() {
    // The items point at the menu's images: they go first.
    DeleteControls();
    delete m_pImageRowHover;
    m_pImageRowHover = nullptr;
    delete m_pImagePopupArrow;
    m_pImagePopupArrow = nullptr;
}

// Answers to both root names a layout may use. GetParentMenu relies on the "menu" answer to find
// the enclosing menu.
BOOL CDuiMenu::IsClassName(LPCTSTR className) {
    if (className == nullptr) {
        return FALSE;
    }
    const CString name(className);
    return (name == L"menu" || name == L"popup") ? TRUE : FALSE;
}

// ---- Attributes ---------------------------------------------------------------------------------

HRESULT CDuiMenu::LoadImageValue(const CString& value, BOOL loading, Gdiplus::Image*& image) {
    // An empty or unresolvable value fails before the old image is touched, so the menu keeps the
    // picture it had.
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString reference;
    if (!DuiSystem::ResolveImageReference(value, reference)) {
        return E_FAIL;
    }
    // From here on the old image is gone whether or not the new one loads. A failed load leaves
    // the pointer null, and callers must pass the new pointer to the items in either case.
    delete image;
    image = nullptr;
    Gdiplus::Image* loaded = nullptr;
    BOOL ok = FALSE;
    // A reference without a dot is a resource number: "120" is tried as a PNG resource and then as
    // a BMP. One with a dot, such as "row.png", is loaded as a file.
    if (reference.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(StrToIntW(reference.GetString()));
        ok = LoadImageFromResource(id, L"PNG", m_bImageUseECM, loaded) ||
             LoadImageFromResource(id, L"BMP", m_bImageUseECM, loaded);
    } else {
        ok = DuiSystem::Instance()->LoadImageFile(reference, m_bImageUseECM, loaded);
    }
    if (!ok || loaded == nullptr) {
        delete loaded;
        return E_FAIL;
    }
    image = loaded;
    return loading ? 1 : 0;
}

HRESULT CDuiMenu::SetRowHoverImage(const CString& value, BOOL loading) {
    const HRESULT result = LoadImageValue(value, loading, m_pImageRowHover);
    // The size is taken from the pointer and not from the result: after a failure the old image
    // may still be there, or there may be none, and then the size must be zero.
    m_sizeRowHover = m_pImageRowHover != nullptr ? SIZE{static_cast<int>(m_pImageRowHover->GetWidth()),
                                                        static_cast<int>(m_pImageRowHover->GetHeight())}
                                                 : SIZE{0, 0};
    // The items must never keep the image that was just deleted.
    for (CControlBase* control : m_vecControl) {
        if (control->IsClassName(L"menuitem")) {
            static_cast<CMenuItem*>(control)->SetRowHoverImage(m_pImageRowHover, m_sizeRowHover.cx,
                                                               m_sizeRowHover.cy);
        }
    }
    return result;
}

HRESULT CDuiMenu::SetPopupArrowImage(const CString& value, BOOL loading) {
    const HRESULT result = LoadImageValue(value, loading, m_pImagePopupArrow);
    // The width handed to the items is half that of the image: a picture of 32 by 16 gives an
    // arrow of 16 by 16.
    m_sizePopupArrow = m_pImagePopupArrow != nullptr
                           ? SIZE{static_cast<int>(m_pImagePopupArrow->GetWidth()) / 2,
                                  static_cast<int>(m_pImagePopupArrow->GetHeight())}
                           : SIZE{0, 0};
    for (CControlBase* control : m_vecControl) {
        if (control->IsClassName(L"menuitem")) {
            static_cast<CMenuItem*>(control)->SetPopupArrowImage(m_pImagePopupArrow, m_sizePopupArrow.cx,
                                                                 m_sizePopupArrow.cy);
        }
    }
    return result;
}

HRESULT CDuiMenu::SetScrollImage(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString reference;
    if (!DuiSystem::ResolveImageReference(value, reference)) {
        return E_FAIL;
    }
    // The scroll bar loads the picture itself, so unlike the two images above there is no pointer
    // here to keep or to pass on.
    if (!m_pScrollV->LoadImageText(reference)) {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

HRESULT CDuiMenu::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base class is asked first, and its answer stands unless it is E_FAIL. A name that it
    // accepts therefore does not reach the menu's own attributes below.
    const HRESULT result = CDlgPopup::SetAttribute(name, value, loading);
    if (result != E_FAIL) {
        return result;
    }
    if (name == L"title") {
        m_strTitle = value;
        ParseDuiString(m_strTitle);
        return 1;
    }
    if (name == L"font") {
        m_strFont = value;
        ParseDuiString(m_strFont);
        return 1;
    }
    if (name == L"img-rowhover") {
        return SetRowHoverImage(value, loading);
    }
    if (name == L"img-popuparrow") {
        return SetPopupArrowImage(value, loading);
    }
    if (name == L"img-scroll") {
        return SetScrollImage(value, loading);
    }
    if (name == L"crrowhover") {
        m_clrRowHover = ParseColor(value, 0);
        return 1;
    }
    if (name == L"crtext") {
        m_clrText = ParseColor(value, 0);
        return 1;
    }
    if (name == L"crback") {
        // An empty colour is refused before the flag is set, so DrawWindow goes on leaving the
        // background alone unless a colour was given earlier.
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_clrBack = ParseColor(value, 0);
        m_bSetBackColor = true;
        return loading ? 1 : 0;
    }
    // The numeric attributes share one parse and store. They lay nothing out here: the sizes count
    // from the next LayoutItems, and the font size applies to items made afterwards.
    int* field = nullptr;
    if (name == L"fontwidth") {
        field = &m_nFontWidth;
    } else if (name == L"item-height") {
        field = &m_nItemHeight;
    } else if (name == L"frame-width") {
        field = &m_nFrameWidth;
    } else if (name == L"top-height") {
        field = &m_nTopHeight;
    } else if (name == L"bottom-height") {
        field = &m_nBottomHeight;
    } else if (name == L"left") {
        field = &m_nLeft;
    } else if (name == L"sep-height") {
        field = &m_nSepHeight;
    } else if (name == L"max-height") {
        field = &m_nMaxHeight;
    } else {
        return E_FAIL;
    }
    *field = ParseLayoutNumber(value);
    return 1;
}

// ---- Loading --------------------------------------------------------------------------------

int CDuiMenu::Load(DuiXmlNode element, BOOL loadChildren) {
    if (!element.IsValid() || !CDlgPopup::Load(element, loadChildren)) {
        return 0;
    }
    // Without children the load ends here, with no window created and no rows made. The search for
    // a named sub-menu uses this to read the root before it loads the element it finds.
    if (!loadChildren) {
        return 1;
    }
    // The working width starts at the layout's width and MakeItem can only widen it, so it has to
    // be set before AddRows. The window is created as a square of that width because the height is
    // not known until LayoutItems.
    m_nWidth2 = m_nWidth;
    if (m_hWnd == nullptr &&
        !CDlgPopup::Create(m_pOwnerWnd, CRect(m_nX, m_nY, m_nX + m_nWidth2, m_nY + m_nWidth2),
                           m_uMessageID)) {
        return 0;
    }
    // The rows come after the window because they are given its handle, and before the layout
    // because their titles decide the final width.
    AddRows();
    LayoutItems();
    m_bInit = TRUE;
    return 1;
}

BOOL CDuiMenu::LoadControls(CRect, DuiXmlNode node) {
    // One walk reads the children, each counted once by the load: they are
    // the menu's controls, and from the first <item> on also its rows.
    m_vecRowNodes.clear();
    DuiSystem::ForEachXmlChild(node, [this](DuiXmlNode child) {
        const LPCWSTR tag = child.Name();
        if (tag == nullptr || *tag == L'\0') {
            return;
        }
        // With the children label, item, label, the first label is a control only, while the item
        // and the second label are also kept as row nodes.
        if (!m_vecRowNodes.empty() || CString(tag) == L"item") {
            m_vecRowNodes.push_back(child);
        }
        LoadControl(child);
    });
    m_bInit = TRUE;
    return TRUE;
}

void CDuiMenu::AddRows() {
    // Each row goes in front of the controls list, so the last row element
    // is the top row. The rows are made first and go in all at once; the
    // caller lays them out once they are all in.
    std::vector<std::unique_ptr<CControlBase>> rows;
    // Ids count up in document order and separators take none: item, separator, item become 100,
    // -1 and 101.
    UINT nextId = 100;
    std::vector<DuiXmlNode> rowNodes;
    // Taking the list over leaves the member empty, so a second call cannot add the same rows
    // again.
    rowNodes.swap(m_vecRowNodes);
    for (const DuiXmlNode& row : rowNodes) {
        if (CString(row.Attribute(L"type").Value()) == L"separator") {
            // The id of -1 is what IsSeparatorLine looks for when the layout decides how high this
            // row is.
            rows.push_back(std::make_unique<CRectangle>(m_hWnd, this, static_cast<UINT>(-1), CRect(),
                                                        kSeparatorColour, TRUE));
            continue;
        }
        CString title = row.Attribute(L"title").Value();
        ParseDuiString(title);
        const CString image = row.Attribute(L"image").Value();
        std::unique_ptr<CMenuItem> item(MakeItem(title, nextId++, FALSE));
        // A value without a dot is a resource number, and an empty one becomes -1, which
        // SetItemImage takes as no image. A value with a dot is passed on as text.
        if (image.Find(L'.') < 0) {
            SetItemImage(*item, image.IsEmpty() ? -1 : StrToIntW(image.GetString()));
        } else {
            SetItemImage(*item, image);
        }
        rows.push_back(std::move(item));
    }
    // Elements A, B, C are listed as C, B, A. The unique pointers keep ownership until the insert
    // has succeeded, so an exception before that frees the rows instead of leaking them.
    std::vector<CControlBase*> topFirst;
    topFirst.reserve(rows.size());
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        topFirst.push_back(row->get());
    }
    m_vecControl.insert(m_vecControl.begin(), topFirst.begin(), topFirst.end());
    for (auto& row : rows) {
        static_cast<void>(row.release());  // the controls list holds them now
    }
}

BOOL CDuiMenu::LoadRoot(DuiXmlNode root, const CString& itemName) {
    if (!root.IsValid()) {
        return FALSE;
    }
    // One load: the bounds of elements and files hold for the menu with its
    // rows, the search for a sub-menu and the files its items include.
    const CDuiXmlLoad load;
    // Without an item name the root itself is the menu. With one, the root is loaded without
    // children and the element of that name, found below it, supplies the rows.
    if (itemName.IsEmpty()) {
        return Load(root, TRUE) ? TRUE : FALSE;
    }
    if (!Load(root, FALSE)) {
        return FALSE;
    }
    return LoadSubMenu(root, itemName);
}

BOOL CDuiMenu::LoadXmlFile(const CString& name, CWnd* owner, int x, int y, UINT messageId,
                           const CString& itemName) {
    // These are stored before anything is parsed, since Load creates the window from them. They
    // keep the new values even when the load fails.
    m_pOwnerWnd = owner;
    m_nX = x;
    m_nY = y;
    m_uMessageID = messageId;
    DuiXmlDocument document;
    if (!DuiSystem::Instance()->LoadXmlFile(document, name)) {
        return FALSE;
    }
    // Recorded only once the document has loaded; MenuControlsFull names this file in its log
    // entry.
    m_strXmlFile = name;
    return LoadRoot(MenuRoot(document), itemName);
}

BOOL CDuiMenu::LoadXmlContent(const CString& content, CWnd* owner, int x, int y, UINT messageId,
                              const CString& itemName) {
    // The same order as in LoadXmlFile: the values for the window come first, then the document,
    // and the text is kept only if it parses.
    m_pOwnerWnd = owner;
    m_nX = x;
    m_nY = y;
    m_uMessageID = messageId;
    DuiXmlDocument document;
    if (!document.LoadText(content.GetString())) {
        return FALSE;
    }
    m_strXmlContent = content;
    return LoadRoot(MenuRoot(document), itemName);
}

BOOL CDuiMenu::LoadSubMenu(DuiXmlNode node, const CString& itemName) {
    // Depth first in document order, without recursion: a file nested however
    // deep cannot exhaust the stack. `resume` holds, for each element being
    // looked into, the sibling to go on with afterwards.
    std::vector<DuiXmlNode> resume;
    DuiXmlNode element = FirstElement(node);
    while (element.IsValid() || !resume.empty()) {
        // A level has run out of siblings, so the walk goes on one level up. The node popped may
        // be invalid as well, in which case the next turn pops again.
        if (!element.IsValid()) {
            element = resume.back();
            resume.pop_back();
            continue;
        }
        // Each element visited counts against the bound of the running load. When the bound is
        // reached the whole search fails.
        if (!CDuiXmlLoad::TakeElement(element.Name())) {
            return FALSE;
        }
        // The name is compared before the walk goes deeper, so the first match in document order
        // wins, and an outer element wins over one inside it.
        if (CString(element.Attribute(L"name").Value()) == itemName) {
            return Load(element, TRUE) ? TRUE : FALSE;
        }
        if (const DuiXmlNode first = FirstElement(element); first.IsValid()) {
            // For A holding A1, followed by B, the walk visits A, stores B, visits A1, finds no
            // sibling and takes B back. The stored sibling may be invalid when A is the last one.
            resume.push_back(NextElement(element));
            element = first;
        } else {
            element = NextElement(element);
        }
    }
    return FALSE;
}

BOOL CDuiMenu::LoadXmlItems(const CString& file, const CString& itemName) {
    if (m_nIncludeDepth >= kMaxIncludeDepth) {
        CDuiBoundLog::Cut(4, L"menu include depth", L"Menu items of %s are included too deeply; left out",
                          file.GetString());
        return FALSE;
    }
    // Only a load of all items is checked for cycles. A named lookup may go back to a file that is
    // being included, since it fetches one sub-menu and does not add the file's items again.
    if (itemName.IsEmpty() &&
        std::find(m_vecIncluding.begin(), m_vecIncluding.end(), file) != m_vecIncluding.end()) {
        DuiSystem::LogEvent(4, L"Menu items of %s include that file itself; left out", file.GetString());
        return FALSE;
    }
    if (itemName.IsEmpty() && MenuControlsFull()) {
        return FALSE;
    }
    // A file included by an item is a file of the load, as layouts include.
    const CDuiXmlLoad load;
    const CDuiPopupUnits::CLoading charged(m_loadUnits);
    if (!CDuiXmlLoad::TakeFile(file)) {
        return FALSE;
    }
    DuiXmlDocument document;
    if (!DuiSystem::Instance()->LoadXmlFile(document, file)) {
        return FALSE;
    }
    const DuiXmlNode root = MenuRoot(document);
    if (!root.IsValid()) {
        return FALSE;
    }
    // A named lookup loads the root without children first and then fills this menu from the
    // matching element. It adds nothing to the include list below.
    if (!itemName.IsEmpty()) {
        return Load(root, FALSE) && LoadSubMenu(root, itemName);
    }
    // Depth and file name are raised together and taken back together after the loop. The loop
    // must be left by break and not by return, or later includes would be refused.
    ++m_nIncludeDepth;
    m_vecIncluding.push_back(file);
    for (DuiXmlNode child = FirstElement(root); child.IsValid(); child = NextElement(child)) {
        // Both bounds are asked for every child, because loading an item can itself include
        // further items and fill the menu.
        if (MenuControlsFull() || !CDuiXmlLoad::TakeElement(child.Name())) {
            break;
        }
        CControlBase* control = CreateControl(child.Name());
        if (control == nullptr) {
            continue;
        }
        // A control joins a list only after it has loaded. One that fails belongs to nobody yet
        // and is deleted here, and the loop goes on with the next child.
        if (!control->Load(child)) {
            delete control;
            continue;
        }
        if (control->IsClassName(L"menuitem")) {
            // Only once loaded: an item loading with a source includes that
            // file's items, and this file would include itself. Its own "menu"
            // attribute may have named another file; this one holds its sub-menu.
            static_cast<CMenuItem*>(control)->SetMenuSource(file);
        }
        (control->IsClassName(L"area") ? m_vecArea : m_vecControl).push_back(control);
    }
    m_vecIncluding.pop_back();
    --m_nIncludeDepth;
    return TRUE;
}

bool CDuiMenu::MenuControlsFull() {
    // Areas and controls count together, and the scroll bar is one of them. The flag limits the
    // log to one entry per menu, however often the bound is asked for.
    if (m_vecControl.size() + m_vecArea.size() < static_cast<std::size_t>(kMaxIncludedControls)) {
        return false;
    }
    if (!m_bIncludeCapLogged) {
        m_bIncludeCapLogged = true;
        DuiSystem::LogEvent(4, L"Menu %s holds %d controls; further included items are left out",
                            m_strXmlFile.GetString(), kMaxIncludedControls);
    }
    return true;
}

void CDuiMenu::OnWindowPosChanging(WINDOWPOS* pos) {
    // The base class goes first, as it may change the position; the checks below then work on its
    // result.
    CDlgPopup::OnWindowPosChanging(pos);
    if (pos == nullptr || m_hWnd == nullptr || (pos->flags & SWP_HIDEWINDOW) != 0 ||
        ((pos->flags & SWP_SHOWWINDOW) == 0 && !IsWindowVisible())) {
        return;  // openers place a hidden menu as they like; it is held when it shows
    }
    CRect current;
    GetWindowRect(&current);
    // With SWP_NOMOVE or SWP_NOSIZE set, the matching fields of the structure carry no meaning, so
    // the window's current corner or size stands in for them.
    const CPoint corner = (pos->flags & SWP_NOMOVE) != 0 ? current.TopLeft() : CPoint(pos->x, pos->y);
    const CSize size = (pos->flags & SWP_NOSIZE) != 0 ? current.Size() : CSize(pos->cx, pos->cy);
    const CRect wanted(corner, size);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfo(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    const CRect work(monitor.rcWork);
    // Right and bottom edges first: a menu larger than the work area shows
    // its top left part.
    const int x = std::max(std::min(static_cast<int>(wanted.left), static_cast<int>(work.right) - size.cx),
                           static_cast<int>(work.left));
    // With a work area from 0 to 1040, a menu 300 high wanted at 900 moves up to 740. One 1200
    // high would get -160, which the outer max raises to 0.
    const int y = std::max(std::min(static_cast<int>(wanted.top), static_cast<int>(work.bottom) - size.cy),
                           static_cast<int>(work.top));
    // The move flag has to be cleared, or Windows would ignore the corrected corner when the call
    // asked only for a resize.
    if (x != wanted.left || y != wanted.top) {
        pos->x = x;
        pos->y = y;
        pos->cx = size.cx;
        pos->cy = size.cy;
        pos->flags &= ~static_cast<UINT>(SWP_NOMOVE);
    }
}

BOOL CDuiMenu::Create(CWnd* owner, int x, int y, UINT messageId) {
    m_pOwnerWnd = owner;
    m_nX = x;
    m_nY = y;
    // The height is a placeholder equal to the width; LayoutItems gives the window its real
    // height.
    return CDlgPopup::Create(owner, CRect(x, y, x + m_nWidth2, y + m_nWidth2), messageId);
}

// ---- Rows --------------------------------------------------------------------------------------

CMenuItem* CDuiMenu::MakeItem(const CString& title, UINT itemId, BOOL select) {
    // Measures the title in the menu's current font, so the font has to be set before items are
    // made. The item returned has an empty rectangle and is in no list yet: the caller must insert
    // it.
    Gdiplus::FontFamily family(m_strFont.GetString());
    Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_nFontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    SIZE size{0, 0};
    MeasureStringPathKept(size, font, &format, title);
    // The title needs its width plus the left margin and 4 pixels. For a title of 120 and a margin
    // of 30, a menu 100 wide grows to 154, while one already 200 wide stays. Rows made earlier
    // take up the new width at the next layout.
    if (size.cx > m_nWidth2 - m_nLeft - 4) {
        m_nWidth2 = size.cx + m_nLeft + 4;
    }
    auto* item = new CMenuItem(m_hWnd, this, itemId, CRect(), title, m_nLeft, select);
    item->SetFont(m_strFont, m_nFontWidth, m_nFontStyle);
    return item;
}

void CDuiMenu::SetItemImage(CMenuItem& item, int imageResourceId) {
    if (imageResourceId != -1) {
        item.SetImageResource(static_cast<UINT>(imageResourceId), L"PNG");
    }
}

void CDuiMenu::SetItemImage(CMenuItem& item, const CString& image) {
    if (!image.IsEmpty()) {
        item.SetImage(image);
    }
}

int CDuiMenu::InsertItem(CMenuItem* item, int position) {
    // Positions count the scroll bar, which the constructor put first.
    position += 1;
    if (position >= 0 && position < static_cast<int>(m_vecControl.size())) {
        m_vecControl.insert(m_vecControl.begin() + position, item);
    } else {
        // A position beyond the end appends the item.
        m_vecControl.push_back(item);
    }
    // Every single insert lays out the whole menu, which AddRows avoids by inserting its rows
    // together. The number returned is the length of the controls list, scroll bar included.
    LayoutItems();
    return static_cast<int>(m_vecControl.size());
}

int CDuiMenu::AddMenuItem(const CString& title, UINT itemId, int imageResourceId, BOOL select, int position) {
    // The item is made before it is inserted because its title may widen the menu, and the layout
    // inside InsertItem has to see that width.
    CMenuItem* item = MakeItem(title, itemId, select);
    SetItemImage(*item, imageResourceId);
    return InsertItem(item, position);
}

int CDuiMenu::AddMenuItemWithImage(const CString& title, UINT itemId, const CString& image, BOOL select,
                                   int position) {
    CMenuItem* item = MakeItem(title, itemId, select);
    SetItemImage(*item, image);
    return InsertItem(item, position);
}

BOOL CDuiMenu::IsSeparatorLine(CControlBase* control) const {
    // Recognises the plain line made by AddRows. A menu item that acts as a separator is excluded
    // here, as LayoutItems asks the item itself.
    return control->GetID() == -1 && !control->IsClassName(L"menuitem");
}

BOOL CDuiMenu::LayoutItems() {
    // The rows are stacked first and placed all together at the end, when
    // the window has its size and the scroll bar its place: one repaint and
    // one hover re-check for the whole menu. y stays within the bounds of a
    // position however many rows there are.
    m_vecRowRect.clear();
    // A top height of 0 stands for a margin of 2 pixels, and so does a bottom height of 0 further
    // down.
    int y = m_nTopHeight != 0 ? m_nTopHeight : 2;
    // The sum is formed in 64 bits and then clamped, so a huge item height cannot overflow an int.
    const auto advance = [&y](int height) { y = ClampPosCoordinate(std::int64_t{y} + height); };
    for (CControlBase* control : m_vecControl) {
        CRect rc;
        if (control->IsClassName(L"menuitem")) {
            auto* item = static_cast<CMenuItem*>(control);
            item->SetFrameWidth(m_nFrameWidth);
            item->SetTextColor(m_clrText);
            // A hidden item takes no height but still gets an entry with an empty rectangle, so it
            // does not keep a place from an earlier layout.
            if (!item->GetVisible()) {
                rc.SetRectEmpty();
            } else if (item->IsSeparator()) {
                rc.SetRect(m_nLeft + 1, y + 1, m_nWidth2 - 1, y + 2);
                advance(kSeparatorRowHeight);
            } else {
                // With a top margin of 2 and an item height of 30, three rows start at 2, 32 and
                // 62. Adding a bottom margin of 2 makes the content 94 high.
                rc.SetRect(2, y, m_nWidth2 - 2, y + m_nItemHeight);
                advance(m_nItemHeight);
                item->SetLeftMargin(m_nLeft);
                if (m_pImageRowHover != nullptr) {
                    item->SetRowHoverImage(m_pImageRowHover, m_sizeRowHover.cx, m_sizeRowHover.cy);
                } else {
                    item->SetRowHoverImage(nullptr, 0, 0);
                    item->SetHoverColor(m_clrRowHover);
                }
                item->SetPopupArrowImage(m_pImagePopupArrow, m_sizePopupArrow.cx, m_sizePopupArrow.cy);
            }
        } else if (IsSeparatorLine(control)) {
            rc.SetRect(m_nLeft + 4, y + 1, m_nWidth2 - 9, y + 2);
            advance(kSeparatorRowHeight);
        } else {
            // The scroll bar and freely placed controls are not rows; they are positioned once the
            // size of the menu is known.
            continue;
        }
        m_vecRowRect.emplace_back(control, rc);
    }
    advance(m_nBottomHeight != 0 ? m_nBottomHeight : 2);
    m_nContentHeight = y;
    // A maximum height of 0 or less means no limit. Content of 94 with a maximum of 60 gives a
    // window 60 high that scrolls.
    const bool scrolling = m_nMaxHeight > 0 && m_nMaxHeight < m_nContentHeight;
    const int windowHeight = scrolling ? m_nMaxHeight : m_nContentHeight;
    if (m_hWnd != nullptr) {
        SetWindowPos(nullptr, 0, 0, m_nWidth2, windowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CDuiObject::SetRect(0, 0, m_nWidth2, windowHeight);
    if (scrolling) {
        // The items make room for the bar: in a menu 200 wide with a bar of 8, they end at 190 and
        // the bar covers 191 to 199.
        for (auto& [control, rc] : m_vecRowRect) {
            if (control->IsClassName(L"menuitem") && control->GetVisible()) {
                rc.right = m_nWidth2 - m_nScrollWidth - 2;
            }
        }
        m_pScrollV->SetRect(m_nWidth2 - 1 - m_nScrollWidth, 1, m_nWidth2 - 1, m_nMaxHeight - 1);
    }
    m_pScrollV->SetControlVisible(scrolling ? TRUE : FALSE);
    // The range is the full content height, not the hidden part. GetScrollOffset scales the
    // position back accordingly.
    m_pScrollV->SetScrollMaxRange(m_nContentHeight);
    // Controls with a position text are placed again now, after the menu's own rectangle has been
    // set to its new size.
    for (CControlBase* control : m_vecControl) {
        if (control != m_pScrollV && !control->IsClassName(L"menuitem") && !IsSeparatorLine(control) &&
            !control->GetPosText().IsEmpty()) {
            control->SetPosStr(control->GetPosText(), FALSE);
        }
    }
    // Placed as a popup places its controls: the hover is checked again.
    SetControlRects(m_vecRowRect);
    // Without a window the rectangles are still stored, and FALSE says only that nothing was
    // repainted.
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

int CDuiMenu::GetScrollOffset() {
    const int range = m_pScrollV->GetScrollMaxRange();
    if (range <= 0) {
        return 0;
    }
    // With no window the client height equals the content height, so the offset comes out as 0.
    CRect client(0, 0, 0, m_nContentHeight);
    if (m_hWnd != nullptr) {
        GetClientRect(&client);
    }
    // Maps the bar's range onto the part that does not fit. With content and range of 400 and a
    // client height of 100, position 200 gives 150 and the end position gives 300, which puts the
    // last row at the bottom. The product is formed in 64 bits because two ints could overflow.
    return static_cast<int>(static_cast<long long>(m_nContentHeight - client.Height()) *
                            m_pScrollV->GetScrollCurrentPos() / range);
}

void CDuiMenu::InitUI(CRect rcClient) {
    CDlgPopup::InitUI(rcClient);
    // The stored states go in before the layout, so that items hidden here take up no height. An
    // empty title, a visibility other than 0, a disable value of 0 and a check of -1 each leave
    // the control as it is.
    if (!m_vecMenuItemState.empty()) {
        for (const MenuItemState& state : m_vecMenuItemState) {
            CControlBase* control = GetControl(state.strName);
            if (control == nullptr) {
                continue;
            }
            if (!state.strTitle.IsEmpty()) {
                if (auto* titled = dynamic_cast<CControlBaseFont*>(control)) {
                    titled->SetTitle(state.strTitle);
                }
            }
            if (state.nVisible == 0) {
                control->SetControlVisible(FALSE);
            }
            if (state.nDisable != 0) {
                control->SetControlDisable(TRUE);
            }
            if (state.nCheck != -1 && control->IsClassName(L"menuitem")) {
                static_cast<CMenuItem*>(control)->SetCheck(state.nCheck);
            }
        }
    }
    LayoutItems();
}

void CDuiMenu::DrawWindow(CDC& dc, CRect rcClient) {
    const int offset = GetScrollOffset();
    // Each paint starts from the unscrolled rectangles, so offsets do not add up from one paint to
    // the next. The shifted rectangles are also the ones GetItemAtPoint tests.
    for (const auto& [control, rc] : m_vecRowRect) {
        if (control->GetVisible()) {
            control->SetControlRect(rc.left, rc.top - offset, rc.right, rc.bottom - offset);
        }
    }
    if (m_bSetBackColor) {
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrBack.GetColor())};
        graphics.FillRectangle(
            &brush, Gdiplus::Rect(rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height()));
    }
}

BOOL CDuiMenu::OnMouseWheel(UINT flags, short delta, CPoint point) {
    if (m_pScrollV->GetVisible()) {
        // Turning the wheel forward gives a positive delta and moves towards the top: from 50, one
        // notch of 120 gives -70, held at 0. The inner max keeps the upper bound from falling
        // below the lower one, which std::clamp requires.
        const int position = std::clamp(m_pScrollV->GetScrollCurrentPos() - delta, 0,
                                        std::max(0, m_pScrollV->GetScrollMaxRange()));
        m_pScrollV->SetScrollCurrentPos(position);
        m_pScrollV->UpdateControl();
        ResetControlsUpdate();
    }
    return CDlgPopup::OnMouseWheel(flags, delta, point);
}

// ---- Events and closing -----------------------------------------------------------------------

CDuiMenu* CDuiMenu::GetParentMenu() {
    // Starts at the parent, so a menu does not find itself, and climbs past objects in between,
    // such as the item that opened it. The result is null for a top-level menu.
    for (CDuiObject* object = m_pParent; object != nullptr; object = object->GetParent()) {
        if (object->IsClassName(L"menu")) {
            return dynamic_cast<CDuiMenu*>(object);
        }
    }
    return nullptr;
}

CMenuItem* CDuiMenu::GetItemAtPoint(CPoint point) {
    for (CControlBase* control : m_vecControl) {
        if (control->IsClassName(L"menuitem")) {
            const CRect rc(control->GetRect());
            // The first item in list order wins. The empty rectangle of a hidden item contains no
            // point.
            if (rc.PtInRect(point)) {
                return static_cast<CMenuItem*>(control);
            }
        }
    }
    return nullptr;
}

LRESULT CDuiMenu::OnControlEventById(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != MSG_BUTTON_UP && message != MSG_MENUITEM_CHECK) {
        return 0;
    }
    CControlBase* control = GetControlById(id);
    if (control == nullptr) {
        return 0;
    }
    // A control with an action has its event queued as a task; otherwise the base class handles
    // the event.
    if (!control->GetAction().IsEmpty()) {
        CDuiObject* owner = dynamic_cast<CDuiObject*>(control->GetParentDialog(TRUE));
        DuiSystem::AddDuiActionTask(id, message, wParam, lParam, control->GetName(), control->GetAction(),
                                    owner);
    } else {
        CDlgPopup::OnControlEventById(id, message, wParam, lParam);
    }
    // Ticking an item leaves the menu open; only a button release goes on to the closing below.
    if (message != MSG_BUTTON_UP) {
        return 0;
    }
    // The handler may have changed the list: look the control up again.
    control = GetControlById(id);
    if (control != nullptr && control->IsClassName(L"menuitem") &&
        static_cast<CMenuItem*>(control)->HasSubMenu()) {
        // An item with a sub-menu does not close the menu when it is clicked.
        return 0;
    }
    CDuiMenu* parent = GetParentMenu();
    // A parent with auto-close off would stay open after the choice. Auto-close is switched on
    // before the parent is brought forward and the message posted.
    if (parent != nullptr && !parent->IsAutoClose()) {
        parent->SetAutoClose(TRUE);
        parent->SetForegroundWindow();
        parent->PostMessageToParent(WM_LBUTTONDOWN, 0, 0);
    }
    CloseWindow();
    return 0;
}

BOOL CDuiMenu::OnCloseWindow() {
    CDuiMenu* parent = GetParentMenu();
    if (parent != nullptr && !parent->IsAutoClose()) {
        // A hovered item in the parent means the user is still working there, so the parent is
        // left as it is and only this menu closes.
        bool hovered = false;
        for (CControlBase* control : parent->GetControls()) {
            if (control->IsClassName(L"menuitem") &&
                static_cast<CMenuItem*>(control)->GetState() == MENUITEM_STATE_HOVER) {
                hovered = true;
                break;
            }
        }
        if (!hovered) {
            parent->SetAutoClose(TRUE);
            parent->SetForegroundWindow();
            parent->PostMessageToParent(WM_LBUTTONDOWN, 0, 0);
        }
    }
    // The item that opened this menu is reached through m_pParent, so it must be told to drop its
    // sub-menu before the link is cut.
    if (m_pParent != nullptr && m_pParent->IsClassName(L"menuitem")) {
        if (auto* item = dynamic_cast<CMenuItem*>(m_pParent)) {
            item->ClearSubMenu();
        }
    }
    // Cut last among the parent steps: once the link is gone, GetParentMenu returns null and
    // neither the parent menu nor the opening item can be found.
    SetParent(nullptr);
    CloseWindow();
    return TRUE;
}
