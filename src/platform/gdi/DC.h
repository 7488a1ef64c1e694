/*
 * Wraps the GDI device context functions in an object: the inline methods pass m_hDC and their
 * arguments to the global function of the same name and return its answer. Pointers to wrapper
 * objects are turned into raw handles on the way, a null pointer into a null handle. Overloads
 * taking a point, rectangle or string unpack it first. Pens, brushes, fonts and bitmaps are
 * selected through one shared helper, while regions go to the clip. m_hDC starts as null and the
 * inline methods do not check it, so a DC has to be attached or created before drawing.
 */
#pragma once
// MFC's CDC: a device context wrapper. A CDC deletes the DC it holds when
// destroyed (unless detached); FromHandle gives a temporary wrapper that
// does not own the DC and lives until the DC is deleted.

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/WinGdi.h"
#include "platform/string/String.h"

class CDC {
public:
    CDC() = default;
    // Virtual, so that deleting a derived DC class through a CDC pointer runs its own clean-up.
    virtual ~CDC();
    // Two wrappers holding the same DC would both delete it, so copying is barred.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Do not delete the returned wrapper, and do not keep it after the DC is deleted.
    static CDC* FromHandle(HDC hdc);

    BOOL Attach(HDC hdc);
    // From here on the caller is responsible for releasing the returned DC.
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    // Lets a CDC be passed where an HDC is expected. Ownership stays with the wrapper, so the
    // handle must not be used once the wrapper has deleted it.
    operator HDC() const { return m_hDC; }
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    CGdiObject* SelectObject(CGdiObject* object);
    // GDI replaces an object with one of the same kind, which is what makes the downcasts here
    // valid. Keep the returned object and select it back before destroying the one selected now.
    CPen* SelectObject(CPen* pen) { return static_cast<CPen*>(SelectGdiObject(pen)); }
    CBrush* SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectGdiObject(brush)); }
    CFont* SelectObject(CFont* font) { return static_cast<CFont*>(SelectGdiObject(font)); }
    CBitmap* SelectObject(CBitmap* bitmap) { return static_cast<CBitmap*>(SelectGdiObject(bitmap)); }
    // A region selects the clip; the answer is the region's complexity.
    int SelectObject(CRgn* region) { return SelectClipRgn(region); }
    CGdiObject* SelectStockObject(int index);
    CBitmap* GetCurrentBitmap() const;
    CFont* GetCurrentFont() const;

    // The number returned names the saved state: after saves returning 1 and 2, RestoreDC(1) drops
    // both. A negative number counts back from the latest, so -1 undoes the last save.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int savedDc) { return ::RestoreDC(m_hDC, savedDc); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    // Like the other setters here, returns the previous value, which the caller can use to put the
    // state back.
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    // Moves the origin relative to where it is: (10, 10) offset by (5, -3) becomes (15, 7).
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;

    // source may be null for raster operations that read no source, such as a plain fill.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY, rop);
    }
    // When the two sizes differ the picture is scaled, in the way chosen with SetStretchBltMode.
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY,
                            sourceWidth, sourceHeight, rop);
    }
    // With per-pixel alpha the source must hold premultiplied pixels: half-transparent red is
    // 0x80800000, not 0x80FF0000.
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
        return ::AlphaBlend(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY,
                            sourceWidth, sourceHeight, blend);
    }
    // Paints with the brush selected at the moment, so select it first.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop) {
        return ::PatBlt(m_hDC, x, y, width, height, rop);
    }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }

    // As MFC does it: the background colour becomes the fill colour.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    // The changed background colour stays behind and shows in later opaque text; set it again if
    // that matters.
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    // The right and bottom edges are not painted: a rectangle from 0 to 10 fills pixels 0 to 9.
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr); }
    void FrameRect(LPCRECT rect, CBrush* brush) {
        ::FrameRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr);
    }
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
    BOOL FillRgn(CRgn* region, CBrush* brush) {
        return ::FillRgn(m_hDC, region ? HRGN(*region) : nullptr, brush ? HBRUSH(*brush) : nullptr);
    }
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
        return ::FrameRgn(m_hDC, region ? HRGN(*region) : nullptr, brush ? HBRUSH(*brush) : nullptr, width,
                          height);
    }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Starts at the current position, which MoveTo sets, and leaves it at the end point. The end
    // pixel itself is not drawn: a line from (0, 0) to (10, 0) covers x 0 to 9.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return ::LineTo(m_hDC, point.x, point.y); }
    BOOL Rectangle(int left, int top, int right, int bottom) {
        return ::Rectangle(m_hDC, left, top, right, bottom);
    }
    BOOL Rectangle(LPCRECT rect) {
        // The rectangle is read here, before GDI sees it, so it must not be null. The same holds
        // for the other overloads that unpack one.
        return ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }
    BOOL Ellipse(int left, int top, int right, int bottom) {
        return ::Ellipse(m_hDC, left, top, right, bottom);
    }
    BOOL Ellipse(LPCRECT rect) { return ::Ellipse(m_hDC, rect->left, rect->top, rect->right, rect->bottom); }
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height) {
        return ::RoundRect(m_hDC, left, top, right, bottom, width, height);
    }
    BOOL RoundRect(LPCRECT rect, POINT ellipse) {
        return ::RoundRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom, ellipse.x, ellipse.y);
    }
    // Polygon joins the last point to the first and fills the inside; Polyline does neither.
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }

    BOOL TextOut(int x, int y, LPCWSTR text, int length) { return ::TextOutW(m_hDC, x, y, text, length); }
    // The explicit length means drawing does not depend on finding a terminator.
    BOOL TextOut(int x, int y, const CString& text) {
        return TextOut(x, y, text.GetString(), text.GetLength());
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT length, const INT* dx) {
        return ::ExtTextOutW(m_hDC, x, y, options, rect, text, length, dx);
    }
    // rect is not const because DT_CALCRECT writes the measured size back into it instead of
    // drawing.
    int DrawText(LPCWSTR text, int length, LPRECT rect, UINT format) {
        return ::DrawTextW(m_hDC, text, length, rect, format);
    }
    int DrawText(const CString& text, LPRECT rect, UINT format) {
        return DrawText(text.GetString(), text.GetLength(), rect, format);
    }
    CSize GetTextExtent(LPCWSTR text, int length) const;
    CSize GetTextExtent(const CString& text) const {
        return GetTextExtent(text.GetString(), text.GetLength());
    }
    BOOL GetTextMetrics(TEXTMETRICW* metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }

    // In GDI a null region removes the clip. The region is copied, so it may be destroyed
    // afterwards.
    int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }
    int SelectClipRgn(CRgn* region, int mode) {
        return ::ExtSelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr, mode);
    }
    // Can shrink the clip but not widen it; to get the earlier one back, bracket the call with
    // SaveDC and RestoreDC.
    int IntersectClipRect(int left, int top, int right, int bottom) {
        return ::IntersectClipRect(m_hDC, left, top, right, bottom);
    }
    int IntersectClipRect(LPCRECT rect) {
        return ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }
    int ExcludeClipRect(int left, int top, int right, int bottom) {
        return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
    }
    int ExcludeClipRect(LPCRECT rect) {
        return ::ExcludeClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }

    // Assigning this directly bypasses Attach and Detach, and a DC it held before is then no
    // longer deleted by the wrapper.
    HDC m_hDC = nullptr;

protected:
    // Must return an object of the kind passed in, since the typed SelectObject overloads cast the
    // result without a check.
    CGdiObject* SelectGdiObject(CGdiObject* object);
};
