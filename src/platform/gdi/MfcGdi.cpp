// CGdiObject, its subclasses and CDC, with the temporary wrappers that
// FromHandle hands out.

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/HandleObject.h"

namespace {

// Temporary wrappers by handle. They never own their handle and are
// dropped when the handle is deleted.
struct Temporaries {
    // Guards both maps. It is not recursive, so no wrapper that still holds a handle may be
    // destroyed while it is held: deleting the handle could lead back into ForgetTemporary.
    std::mutex lock;
    std::unordered_map<const void*, std::unique_ptr<CGdiObject>> objects;
    std::unordered_map<const void*, std::unique_ptr<CDC>> dcs;
};

void ForgetTemporary(const void* handle);

// The hook is set on first use, before any wrapper can exist. The map is never freed, so handles
// deleted during static destruction at exit still find it.
Temporaries& TemporaryMap() {
    static Temporaries* map = [] {
        platform::gdi::SetRetireHook(&ForgetTemporary);
        return new Temporaries;
    }();
    return *map;
}

void ForgetTemporary(const void* handle) {
    Temporaries& map = TemporaryMap();
    // Declared outside the locked block so that the wrappers moved out of the maps are destroyed
    // after the lock is released.
    std::unique_ptr<CGdiObject> object;
    std::unique_ptr<CDC> dc;
    {
        std::lock_guard<std::mutex> guard(map.lock);
        if (auto it = map.objects.find(handle); it != map.objects.end()) {
            object = std::move(it->second);
            map.objects.erase(it);
        }
        if (auto it = map.dcs.find(handle); it != map.dcs.end()) {
            dc = std::move(it->second);
            map.dcs.erase(it);
        }
    }
    // The handle is already going away. Detaching leaves the wrapper empty, so its destructor does
    // not delete the handle a second time.
    if (object)
        object->Detach();
    if (dc)
        dc->Detach();
}

// The class made here must match the handle's type, since GetCurrentBitmap and GetCurrentFont
// downcast the result unchecked. Other types get no wrapper, and FromHandle then returns nullptr.
std::unique_ptr<CGdiObject> MakeWrapper(HGDIOBJ handle) {
    switch (GetObjectType(handle)) {
        case OBJ_PEN:
            return std::make_unique<CPen>();
        case OBJ_BRUSH:
            return std::make_unique<CBrush>();
        case OBJ_FONT:
            return std::make_unique<CFont>();
        case OBJ_BITMAP:
            return std::make_unique<CBitmap>();
        case OBJ_REGION:
            return std::make_unique<CRgn>();
        default:
            return nullptr;
    }
}

}  // namespace

CGdiObject::~CGdiObject() {
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
    if (!object)
        return nullptr;
    Temporaries& map = TemporaryMap();
    // Held from the search to the insertion, so two threads asking for one handle get the same
    // wrapper.
    std::lock_guard<std::mutex> guard(map.lock);
    auto it = map.objects.find(object);
    if (it != map.objects.end())
        return it->second.get();
    std::unique_ptr<CGdiObject> wrapper = MakeWrapper(object);
    if (!wrapper)
        return nullptr;
    wrapper->m_hObject = object;
    CGdiObject* result = wrapper.get();
    map.objects.emplace(object, std::move(wrapper));
    return result;
}

// Takes over the handle and deletes the object held before. A null handle is refused first, so a
// failed creation passed straight in leaves the old object in place.
BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (!object)
        return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach runs before the global call, so the member is already null if the hook comes back for
    // this handle. On a temporary wrapper the hook may destroy this very object, so nothing may
    // touch a member afterwards.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index) {
    HGDIOBJ object = ::GetStockObject(index);
    if (!object)
        return FALSE;
    return Attach(object);
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc) {
    LOGFONTW font;
    // Without a DC, or with one that reports no resolution, the screen's is used.
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 0;
    if (dpi <= 0) {
        HDC screen = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
        dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::DeleteDC(screen);
    }
    // The size is in tenths of a point, so 720 units make an inch, and adding 360 rounds to the
    // nearest pixel: 110 at 96 dpi gives (10560 + 360) / 720 = 15, stored as -15. A negative
    // height asks for character height rather than cell height.
    font.lfHeight = -static_cast<LONG>((static_cast<long long>(pointSize) * dpi + 360) / 720);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    if (faceName)
        std::wcsncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&font);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
}

CDC::~CDC() {
    if (m_hDC)
        ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hdc) {
    // A handle that no longer names an object gets no wrapper.
    if (!hdc || GetObjectType(hdc) == 0)
        return nullptr;
    Temporaries& map = TemporaryMap();
    std::lock_guard<std::mutex> guard(map.lock);
    auto it = map.dcs.find(hdc);
    if (it != map.dcs.end())
        return it->second.get();
    auto wrapper = std::make_unique<CDC>();
    wrapper->m_hDC = hdc;
    CDC* result = wrapper.get();
    map.dcs.emplace(hdc, std::move(wrapper));
    return result;
}

BOOL CDC::Attach(HDC hdc) {
    if (!hdc)
        return FALSE;
    m_hDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    // Created before the old DC is deleted: `dc` may be this object, and on failure the old DC
    // stays.
    HDC created = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    if (!created)
        return FALSE;
    if (m_hDC)
        ::DeleteDC(Detach());
    m_hDC = created;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

CGdiObject* CDC::SelectGdiObject(CGdiObject* object) {
    if (!object)
        return nullptr;
    // The result is a temporary wrapper for the object selected before, good for selecting it
    // back. It is not the caller's own C++ object, even when that one holds the same handle.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    return SelectGdiObject(object);
}

CGdiObject* CDC::SelectStockObject(int index) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CBitmap* CDC::GetCurrentBitmap() const {
    // The cast holds because MakeWrapper makes a CBitmap for a bitmap handle; null stays null.
    return static_cast<CBitmap*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CFont* CDC::GetCurrentFont() const {
    return static_cast<CFont*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CPoint CDC::SetViewportOrg(int x, int y) {
    // Zeroed so that a failed call returns (0, 0).
    POINT previous{};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    POINT previous{};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &previous);
    return CPoint(previous);
}

CPoint CDC::GetViewportOrg() const {
    POINT origin{};
    ::GetViewportOrgEx(m_hDC, &origin);
    return CPoint(origin);
}

// Draws an empty string whose opaque background fills the rectangle, so no brush is needed. The
// DC's background colour stays changed to `color` afterwards.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    RECT rect{x, y, x + width, y + height};
    FillSolidRect(&rect, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
               bottomRight);
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left lines stop one pixel short, leaving the top right and bottom left corners
    // to `bottomRight`. With x = 10 and width = 20 the top line covers columns 10 to 28.
    FillSolidRect(x, y, width - 1, 1, topLeft);
    FillSolidRect(x, y, 1, height - 1, topLeft);
    // A width of -1 makes a rectangle with its edges swapped, here left 30 and right 29, meant for
    // column 29, the last one inside. This relies on the fill accepting edges in either order.
    FillSolidRect(x + width, y, -1, height, bottomRight);
    FillSolidRect(x, y + height, width, -1, bottomRight);
}

CPoint CDC::MoveTo(int x, int y) {
    POINT previous{};
    ::MoveToEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

CSize CDC::GetTextExtent(LPCWSTR text, int length) const {
    SIZE size{};
    ::GetTextExtentPoint32W(m_hDC, text, length, &size);
    return CSize(size);
}
