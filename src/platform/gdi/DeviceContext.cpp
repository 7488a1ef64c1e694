/*
 * Backs each HDC with an object that holds GDI drawing state and turns it into a Cairo context
 * when something is painted. A factory fixes the kind of DC, Select and the save levels change its
 * state, and drawing code brackets each operation with BeginDraw and EndDraw. The Cairo context is
 * cached between operations and dropped when a bitmap is selected or restored. Stock objects are
 * built on first request and shared by the DCs that start with them. The free functions at the end
 * resolve handles and wrap caller pixels or parts of a DC as bitmaps.
 */
#include "platform/gdi/DeviceContext.h"

#include <cairo.h>

#include <array>
#include <atomic>
#include <cwchar>
#include <mutex>

#include "platform/gdi/GdiRegion.h"

namespace platform::gdi {
namespace {

// Four separate atomics: reads need no lock, but the set is not updated as one unit.
std::atomic<int> g_screenWidth{1920};
std::atomic<int> g_screenHeight{1080};
std::atomic<int> g_dpiX{96};
std::atomic<int> g_dpiY{96};

LOGFONTW MakeLogFont(LONG height, LONG weight, BYTE charSet, const wchar_t* face) {
    LOGFONTW font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = charSet;
    std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// An index with no case gives null and registers nothing.
std::shared_ptr<HandleObject> MakeStock(int index) {
    std::shared_ptr<HandleObject> object;
    switch (index) {
        case WHITE_BRUSH:
            object = std::make_shared<GdiBrush>(BS_SOLID, RGB(255, 255, 255));
            break;
        case LTGRAY_BRUSH:
            object = std::make_shared<GdiBrush>(BS_SOLID, RGB(192, 192, 192));
            break;
        case GRAY_BRUSH:
            object = std::make_shared<GdiBrush>(BS_SOLID, RGB(128, 128, 128));
            break;
        case DKGRAY_BRUSH:
            object = std::make_shared<GdiBrush>(BS_SOLID, RGB(64, 64, 64));
            break;
        case BLACK_BRUSH:
            object = std::make_shared<GdiBrush>(BS_SOLID, RGB(0, 0, 0));
            break;
        case NULL_BRUSH:
            object = std::make_shared<GdiBrush>(BS_NULL, 0);
            break;
        case WHITE_PEN:
            object = std::make_shared<GdiPen>(PS_SOLID, 1, RGB(255, 255, 255));
            break;
        case BLACK_PEN:
            object = std::make_shared<GdiPen>(PS_SOLID, 1, RGB(0, 0, 0));
            break;
        case NULL_PEN:
            object = std::make_shared<GdiPen>(PS_NULL, 1, 0);
            break;
        case SYSTEM_FONT:
            object = std::make_shared<GdiFont>(MakeLogFont(16, FW_BOLD, CHINESEBIG5_CHARSET, L"System"));
            break;
        case DEFAULT_GUI_FONT:
            // A negative height asks for character height rather than cell height: 12 pixels at 96
            // dpi is 12 * 72 / 96 = 9 points.
            object = std::make_shared<GdiFont>(MakeLogFont(-12, FW_NORMAL, CHINESEBIG5_CHARSET, L"新細明體"));
            break;
        default:
            return nullptr;
    }
    // Marked before registration, so a lookup by handle never finds it unmarked.
    object->MarkStock();
    RegisterHandle(object);
    return object;
}

}  // namespace

std::shared_ptr<HandleObject> StockObject(int index) {
    static std::mutex lock;
    // Allocated once and never deleted, so the array keeps its references even while statics are
    // destroyed at exit.
    static std::array<std::shared_ptr<HandleObject>, DEFAULT_GUI_FONT + 1>* stock =
        new std::array<std::shared_ptr<HandleObject>, DEFAULT_GUI_FONT + 1>();
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return nullptr;
    // Held across MakeStock so that two threads cannot register two objects for one index. The
    // mutex is not recursive, so MakeStock must not call back into this function.
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = (*stock)[static_cast<std::size_t>(index)];
    if (!slot)
        slot = MakeStock(index);
    return slot;
}

std::shared_ptr<GdiBitmap> StockBitmap() {
    // The static initialiser runs once, so every call returns the same bitmap and new memory DCs
    // share it.
    static std::shared_ptr<GdiBitmap>* bitmap = [] {
        auto made = GdiBitmap::Create(1, 1, GdiBitmap::RowOrder::TopDown, false, 0xFF000000u);
        made->MarkStock();
        RegisterHandle(made);
        return new std::shared_ptr<GdiBitmap>(made);
    }();
    return *bitmap;
}

// Zero or negative arguments leave the old value: (2560, 0, 144, 144) on the defaults changes the
// width and both dpi values and keeps the height at 1080.
void SetScreenMetrics(int width, int height, int dpiX, int dpiY) {
    if (width > 0)
        g_screenWidth = width;
    if (height > 0)
        g_screenHeight = height;
    if (dpiX > 0)
        g_dpiX = dpiX;
    if (dpiY > 0)
        g_dpiY = dpiY;
}

int ScreenDpiX() {
    return g_dpiX;
}
int ScreenDpiY() {
    return g_dpiY;
}
int ScreenWidth() {
    return g_screenWidth;
}
int ScreenHeight() {
    return g_screenHeight;
}

// Pen, brush and font are filled here because Select reads their handles without a null check. The
// bitmap stays null until a factory sets it, and CreateInformation leaves it so.
DeviceContext::DeviceContext(Type type) : HandleObject(ObjectKind::DeviceContext), m_type(type) {
    m_state.pen = std::static_pointer_cast<GdiPen>(StockObject(BLACK_PEN));
    m_state.brush = std::static_pointer_cast<GdiBrush>(StockObject(WHITE_BRUSH));
    m_state.font = std::static_pointer_cast<GdiFont>(StockObject(SYSTEM_FONT));
}

DeviceContext::~DeviceContext() {
    ResetContext();
}

std::shared_ptr<DeviceContext> DeviceContext::CreateMemory() {
    std::shared_ptr<DeviceContext> dc(new DeviceContext(Type::Memory));
    dc->m_state.bitmap = StockBitmap();
    return dc;
}

std::shared_ptr<DeviceContext> DeviceContext::CreateInformation() {
    return std::shared_ptr<DeviceContext>(new DeviceContext(Type::Information));
}

std::shared_ptr<DeviceContext> DeviceContext::CreateForSurface(std::shared_ptr<GdiBitmap> surface) {
    if (!surface)
        return nullptr;
    std::shared_ptr<DeviceContext> dc(new DeviceContext(Type::Surface));
    dc->m_state.bitmap = std::move(surface);
    return dc;
}

// Any cairo_t obtained from BeginDraw is invalid after this, so it must not run between BeginDraw
// and EndDraw.
void DeviceContext::ResetContext() {
    if (m_cr)
        cairo_destroy(m_cr);
    m_cr = nullptr;
    m_crTarget = nullptr;
}

HGDIOBJ DeviceContext::Select(const std::shared_ptr<HandleObject>& object) {
    if (!object)
        return nullptr;
    switch (object->Kind()) {
        case ObjectKind::Bitmap: {
            if (m_type != Type::Memory)
                return nullptr;
            // Read before the assignment, which may release the DC's reference to the old bitmap.
            HGDIOBJ previous = m_state.bitmap ? m_state.bitmap->Handle() : nullptr;
            m_state.bitmap = std::static_pointer_cast<GdiBitmap>(object);
            // The cached context still draws on the old bitmap's surface.
            ResetContext();
            return previous;
        }
        case ObjectKind::Pen: {
            HGDIOBJ previous = m_state.pen->Handle();
            m_state.pen = std::static_pointer_cast<GdiPen>(object);
            return previous;
        }
        case ObjectKind::Brush: {
            HGDIOBJ previous = m_state.brush->Handle();
            m_state.brush = std::static_pointer_cast<GdiBrush>(object);
            return previous;
        }
        case ObjectKind::Font: {
            HGDIOBJ previous = m_state.font->Handle();
            m_state.font = std::static_pointer_cast<GdiFont>(object);
            return previous;
        }
        case ObjectKind::Region: {
            // As SelectClipRgn; the answer is the region's complexity.
            const auto& region = static_cast<GdiRegion&>(*object).Region();
            // Stored as a copy, so the DC keeps no reference to the region object itself.
            m_state.clip = region;
            return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(region.Complexity()));
        }
        default:
            return nullptr;
    }
}

int DeviceContext::Save() {
    // The copy shares ownership of the selected objects, so they outlive being replaced in the
    // current state.
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

bool DeviceContext::Restore(int level) {
    // A negative level counts back from the current one.
    int count = static_cast<int>(m_saved.size());
    // With three levels saved, -1 gives 3 + -1 + 1 = 3, the newest, and -3 gives 1, the oldest.
    // Level 0 gives 0 and is refused below.
    int target = level < 0 ? count + level + 1 : level;
    if (target < 1 || target > count)
        return false;
    GdiBitmap* before = m_state.bitmap.get();
    m_state = m_saved[static_cast<std::size_t>(target - 1)];
    // The restored level is dropped along with those above it, so this must follow the copy:
    // restoring level 2 of 3 leaves one.
    m_saved.resize(static_cast<std::size_t>(target - 1));
    if (m_state.bitmap.get() != before)
        ResetContext();
    return true;
}

cairo_t* DeviceContext::BeginDraw() {
    GdiBitmap* target = m_state.bitmap.get();
    if (!target || m_type == Type::Information)
        return nullptr;
    // The surface is compared as well as the bitmap, which catches a bitmap that now returns a
    // different surface.
    if (!m_cr || m_crTarget != target || cairo_get_target(m_cr) != target->Surface()) {
        ResetContext();
        m_cr = cairo_create(target->Surface());
        m_crTarget = target;
    }
    target->MarkDirty();
    cairo_save(m_cr);
    // Cairo keeps the path outside its saved state, so a leftover one would otherwise join the
    // clip.
    cairo_new_path(m_cr);
    // No clip means unrestricted drawing, while a clip that adds nothing to the path shuts out
    // everything.
    if (m_state.clip) {
        m_state.clip->AppendToPath(m_cr);
        cairo_clip(m_cr);
    }
    // Comes after the clip, which is in device coordinates and must not move with the viewport
    // origin.
    cairo_translate(m_cr, m_state.viewportOrigin.x, m_state.viewportOrigin.y);
    return m_cr;
}

void DeviceContext::EndDraw() {
    if (!m_cr)
        return;
    // Undoes the clip and translation of BeginDraw, so the cached context starts the next
    // operation without them.
    cairo_restore(m_cr);
    cairo_new_path(m_cr);
    if (m_state.bitmap)
        m_state.bitmap->Flush();
}

// The same shift BeginDraw gives Cairo: with origin (10, 20), logical (5, 5) is device (15, 25).
POINT DeviceContext::ToDevice(int x, int y) const {
    return POINT{x + m_state.viewportOrigin.x, y + m_state.viewportOrigin.y};
}

// The pointer carries no ownership, so it is good only while the DC exists.
DeviceContext* DcFromHandle(HDC hdc) {
    return Lookup<DeviceContext>(hdc, ObjectKind::DeviceContext);
}

std::shared_ptr<GdiBitmap> DcBitmap(HDC hdc) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || dc->GetType() == DeviceContext::Type::Information)
        return nullptr;
    return dc->Target();
}

void SetOpaqueColor(cairo_t* cr, COLORREF color) {
    // Scales each 0 to 255 channel to Cairo's 0.0 to 1.0, so 255 becomes exactly 1.0.
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

HDC CreateSurfaceDC(BYTE* pixels, int width, int height, int stride) {
    std::shared_ptr<DeviceContext> dc =
        DeviceContext::CreateForSurface(GdiBitmap::Wrap(pixels, width, height, stride));
    return static_cast<HDC>(RegisterHandle(dc));
}

HBITMAP CreateSurfaceBitmap(BYTE* pixels, int width, int height, int stride) {
    std::shared_ptr<GdiBitmap> bitmap = GdiBitmap::Wrap(pixels, width, height, stride);
    return bitmap ? static_cast<HBITMAP>(RegisterHandle(bitmap)) : nullptr;
}

// The bounds are part of the DC's state, so Save and Restore carry them too.
void SetWholePictureBounds(HDC hdc, const RECT* whole) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return;
    if (whole)
        dc->Current().wholePicture = *whole;
    else
        dc->Current().wholePicture.reset();
}

HBITMAP CreateBitmapOverDC(HDC hdc, const RECT& part) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || dc->GetType() == DeviceContext::Type::Information || !dc->Target())
        return nullptr;
    const std::shared_ptr<GdiBitmap> source = dc->Target();
    // What was drawn on the DC is in its memory before the view reads it.
    source->Flush();
    // The edges become an origin and a size: left 10, top 20, right 110, bottom 70 is a 100 x 50
    // view at (10, 20).
    std::shared_ptr<GdiBitmap> view =
        GdiBitmap::View(source, part.left, part.top, part.right - part.left, part.bottom - part.top);
    return view ? static_cast<HBITMAP>(RegisterHandle(view)) : nullptr;
}

}  // namespace platform::gdi
