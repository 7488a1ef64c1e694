// Device contexts, object selection and deletion, object queries and the
// DC's drawing-state setters.

#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/gdi/WinGdi.h"

using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::GdiBitmap;
using platform::gdi::GdiBrush;
using platform::gdi::GdiFont;
using platform::gdi::GdiPen;
using platform::gdi::HandleObject;
using platform::gdi::ObjectKind;

// The handle is only validated: null is accepted, a bad handle is refused, and the new memory DC
// takes nothing from a valid one.
HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !DcFromHandle(hdc))
        return nullptr;
    return static_cast<HDC>(platform::gdi::RegisterHandle(DeviceContext::CreateMemory()));
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*) {
    // The name is compared exactly, including case; the remaining arguments are ignored.
    if (!driver || std::wcscmp(driver, L"DISPLAY") != 0)
        return nullptr;
    return static_cast<HDC>(platform::gdi::RegisterHandle(DeviceContext::CreateInformation()));
}

BOOL DeleteDC(HDC hdc) {
    // Checking the kind first stops a pen or bitmap handle from being retired through this call.
    if (!DcFromHandle(hdc))
        return FALSE;
    return platform::gdi::RetireHandle(hdc) ? TRUE : FALSE;
}

int SaveDC(HDC hdc) {
    DeviceContext* dc = DcFromHandle(hdc);
    return dc ? dc->Save() : 0;
}

BOOL RestoreDC(HDC hdc, int savedDc) {
    DeviceContext* dc = DcFromHandle(hdc);
    return dc && dc->Restore(savedDc) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!DcFromHandle(hdc))
        return 0;
    switch (index) {
        case HORZRES:
            return platform::gdi::ScreenWidth();
        case VERTRES:
            return platform::gdi::ScreenHeight();
        // Colour depth is BITSPIXEL times PLANES, so these two must stay consistent: 32 * 1.
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            // The customary answer for devices with more than 8 bits per pixel, where a count of
            // colours has no use.
            return -1;
        case RASTERCAPS:
            return 0x0001 | 0x0008 | 0x0800;  // RC_BITBLT | RC_BITMAP64 | RC_STRETCHBLT
        case LOGPIXELSX:
            return platform::gdi::ScreenDpiX();
        case LOGPIXELSY:
            return platform::gdi::ScreenDpiY();
        case SHADEBLENDCAPS:
            return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
        default:
            return 0;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = DcFromHandle(hdc);
    // Holds a shared reference, not the raw pointer used by the query functions, because Select
    // receives the object itself. Device contexts and icons are refused here; other kinds are left
    // to Select.
    std::shared_ptr<HandleObject> selected = platform::gdi::LookupHandle(object);
    if (!dc || !selected || selected->Kind() == ObjectKind::DeviceContext ||
        selected->Kind() == ObjectKind::Icon) {
        return nullptr;
    }
    return dc->Select(selected);
}

// The returned handle still belongs to its owner. Pen, brush and font are dereferenced unchecked,
// so the state must always hold one of each; only the bitmap may be absent.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return nullptr;
    const DeviceContext::State& state = dc->Current();
    switch (type) {
        case OBJ_PEN:
            return state.pen->Handle();
        case OBJ_BRUSH:
            return state.brush->Handle();
        case OBJ_FONT:
            return state.font->Handle();
        case OBJ_BITMAP:
            return state.bitmap ? state.bitmap->Handle() : nullptr;
        default:
            return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    HandleObject* target = platform::gdi::LookupRaw(object);
    // Device contexts and icons have their own calls, DeleteDC and DestroyIcon.
    if (!target || target->Kind() == ObjectKind::DeviceContext || target->Kind() == ObjectKind::Icon)
        return FALSE;
    // Stock objects are never deleted; deleting one is harmless.
    if (target->IsStock())
        return TRUE;
    return platform::gdi::RetireHandle(object) ? TRUE : FALSE;
}

namespace {

// A null buffer asks for the full size. Otherwise the copy is cut to the smaller of both sizes: a
// 10-byte buffer for a 16-byte source receives the first 10 bytes and the result is 10.
int CopyOut(const void* source, int sourceSize, int size, LPVOID buffer) {
    if (!buffer)
        return sourceSize;
    int count = size < sourceSize ? size : sourceSize;
    if (count <= 0)
        return 0;
    std::memcpy(buffer, source, static_cast<std::size_t>(count));
    return count;
}

// Answers with a plain BITMAP or a whole DIBSECTION. The BITMAP part is filled first because both
// answers contain it.
int BitmapObject(const GdiBitmap& bitmap, int size, LPVOID buffer) {
    DIBSECTION section;
    section.dsBm.bmType = 0;
    section.dsBm.bmWidth = bitmap.Width();
    section.dsBm.bmHeight = bitmap.Height();
    section.dsBm.bmWidthBytes = bitmap.RowBytes();
    section.dsBm.bmPlanes = 1;
    section.dsBm.bmBitsPixel = 32;
    section.dsBm.bmBits = bitmap.IsDibSection() ? bitmap.Bits() : nullptr;
    // A DIB section gives the long form only if the buffer can hold all of it. A size query with a
    // null buffer also takes this branch, so a caller who allocates the reported size gets the
    // header too. Smaller buffers receive at most the BITMAP part.
    if (bitmap.IsDibSection() && (size >= static_cast<int>(sizeof(DIBSECTION)) || !buffer)) {
        section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        section.dsBmih.biWidth = bitmap.Width();
        // The sign carries the row order: 100 rows stored bottom-up are reported as 100, top-down
        // as -100.
        section.dsBmih.biHeight = bitmap.IsBottomUp() ? bitmap.Height() : -bitmap.Height();
        section.dsBmih.biPlanes = 1;
        section.dsBmih.biBitCount = 32;
        section.dsBmih.biCompression = BI_RGB;
        section.dsBmih.biSizeImage = static_cast<DWORD>(bitmap.RowBytes() * bitmap.Height());
        return CopyOut(&section, sizeof(DIBSECTION), size, buffer);
    }
    return CopyOut(&section.dsBm, sizeof(BITMAP), size, buffer);
}

}  // namespace

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    HandleObject* target = platform::gdi::LookupRaw(object);
    if (!target || size < 0)
        return 0;
    // The kind tag decides which static_cast is valid, so each class must register under its own
    // kind. Regions, icons and device contexts have no description here and return 0.
    switch (target->Kind()) {
        case ObjectKind::Bitmap:
            return BitmapObject(static_cast<GdiBitmap&>(*target), size, buffer);
        case ObjectKind::Font:
            return CopyOut(&static_cast<GdiFont&>(*target).LogFont(), sizeof(LOGFONTW), size, buffer);
        case ObjectKind::Pen: {
            auto& pen = static_cast<GdiPen&>(*target);
            LOGPEN log;
            log.lopnStyle = static_cast<UINT>(pen.Style());
            log.lopnWidth.x = pen.Width();
            log.lopnColor = pen.Color();
            return CopyOut(&log, sizeof(LOGPEN), size, buffer);
        }
        case ObjectKind::Brush: {
            auto& brush = static_cast<GdiBrush&>(*target);
            LOGBRUSH log;
            log.lbStyle = brush.Style();
            log.lbColor = brush.Color();
            return CopyOut(&log, sizeof(LOGBRUSH), size, buffer);
        }
        default:
            return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    HandleObject* target = platform::gdi::LookupRaw(object);
    if (!target)
        return 0;
    switch (target->Kind()) {
        case ObjectKind::DeviceContext:
            return static_cast<DeviceContext*>(target)->GetType() == DeviceContext::Type::Memory ? OBJ_MEMDC
                                                                                                 : OBJ_DC;
        case ObjectKind::Bitmap:
            return OBJ_BITMAP;
        case ObjectKind::Brush:
            return OBJ_BRUSH;
        case ObjectKind::Pen:
            return OBJ_PEN;
        case ObjectKind::Font:
            return OBJ_FONT;
        case ObjectKind::Region:
            return OBJ_REGION;
        default:
            return 0;
    }
}

// The caller does not own the result; passing it to DeleteObject succeeds without deleting
// anything.
HGDIOBJ GetStockObject(int index) {
    std::shared_ptr<HandleObject> object = platform::gdi::StockObject(index);
    return object ? object->Handle() : nullptr;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->Current().viewportOrigin;
    dc->Current().viewportOrigin = POINT{x, y};
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    // A reference, so previous has to be copied before the additions. An origin of (10, 5) offset
    // by (-3, 2) becomes (7, 7), while previous receives (10, 5).
    POINT& origin = dc->Current().viewportOrigin;
    if (previous)
        *previous = origin;
    origin.x += dx;
    origin.y += dy;
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !origin)
        return FALSE;
    *origin = dc->Current().viewportOrigin;
    return TRUE;
}

namespace {

// Shared body of the setters: stores the value in the State field that member points to and
// returns the old one. Value and failure must have exactly the same type for T to be deduced,
// hence the casts at some calls.
template <typename T, typename Member>
T Exchange(HDC hdc, Member member, T value, T failure) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return failure;
    T previous = dc->Current().*member;
    dc->Current().*member = value;
    return previous;
}

// The reading counterpart of Exchange; a getter should pass the same failure value as its setter.
template <typename T, typename Member>
T Read(HDC hdc, Member member, T failure) {
    DeviceContext* dc = DcFromHandle(hdc);
    return dc ? dc->Current().*member : failure;
}

}  // namespace

int SetStretchBltMode(HDC hdc, int mode) {
    // Valid modes start at 1, so a result of 0 always means failure.
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return Exchange(hdc, &DeviceContext::State::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC hdc) {
    return Read(hdc, &DeviceContext::State::stretchMode, 0);
}

int SetBkMode(HDC hdc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return Exchange(hdc, &DeviceContext::State::backMode, mode, 0);
}
int GetBkMode(HDC hdc) {
    return Read(hdc, &DeviceContext::State::backMode, 0);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    // The mask drops the top byte, so a stored colour can never equal CLR_INVALID and the failure
    // value stays unambiguous. SetTextColor relies on the same.
    return Exchange(hdc, &DeviceContext::State::backColor, color & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc) {
    return Read(hdc, &DeviceContext::State::backColor, CLR_INVALID);
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return Exchange(hdc, &DeviceContext::State::textColor, color & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc) {
    return Read(hdc, &DeviceContext::State::textColor, CLR_INVALID);
}

UINT SetTextAlign(HDC hdc, UINT align) {
    // Zero is a valid alignment (left and top), so failure needs GDI_ERROR instead. The flags are
    // stored unchecked.
    return Exchange(hdc, &DeviceContext::State::textAlign, align, static_cast<UINT>(GDI_ERROR));
}
UINT GetTextAlign(HDC hdc) {
    return Read(hdc, &DeviceContext::State::textAlign, static_cast<UINT>(GDI_ERROR));
}
