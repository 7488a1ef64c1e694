#pragma once
// CWndShadow: a soft drop shadow around a top-level window. The shadow is a
// layered, click-through popup owned by the shadowed window (the parent),
// moved and resized with it through a subclass of the parent's window
// procedure. It is computed from the parent's window region (a blurred,
// darkened outline, transparent under the parent) or drawn from an image
// stretched around the parent. UI thread only.

#include <cstdint>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/window/WinUser.h"

namespace Gdiplus {
class Image;
}

// One row of a window outline: [start, end) in x; empty when start >= end.
struct ShadowSpan {
    int start;
    int end;
};

// The shadow picture of an outline as premultiplied BGRA words, top row
// first, (w + 2 size) x (h + 2 size) pixels.
std::vector<std::uint32_t> ComputeShadowPixels(const std::vector<ShadowSpan>& outline, int width, int height,
                                               int size, int sharpness, int darkness, int offsetX, int offsetY,
                                               COLORREF colour);

class CWndShadow {
public:
    CWndShadow() = default;
    virtual ~CWndShadow();
    CWndShadow(const CWndShadow&) = delete;
    CWndShadow& operator=(const CWndShadow&) = delete;

    // Registers the shadow's window class once; false when already done.
    static BOOL Initialize(HINSTANCE instance);
    static BOOL IsInitialized();

    void Create(HWND parent);
    BOOL SetSize(int size);
    BOOL SetPosition(int x, int y);
    BOOL SetImage(Gdiplus::Image* image, int left, int top, int right, int bottom);
    void Update(HWND parent);

    HWND GetShadowWindow() const { return m_hWnd; }
    BYTE GetStatus() const { return m_Status; }
    int GetSize() const { return m_nSize; }

    enum Status : BYTE { SS_ENABLED = 1, SS_VISABLE = 2, SS_PARENTVISIBLE = 4 };

private:
    static LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Show(HWND parent);
    POINT ShadowOrigin(const RECT& parentRect) const;

    HWND m_hWnd = nullptr;
    WNDPROC m_OriParentProc = nullptr;
    HWND m_hParent = nullptr;
    BYTE m_Status = 0;
    unsigned char m_nDarkness = 150;
    unsigned char m_nSharpness = 5;
    signed char m_nSize = 0;
    signed char m_nxOffset = 5;
    signed char m_nyOffset = 5;
    LPARAM m_WndSize = 0;
    bool m_bUpdate = false;
    COLORREF m_Color = RGB(0, 0, 0);
    Gdiplus::Image* m_pImage = nullptr;  // not owned
    int m_nImageLeft = 0;
    int m_nImageTop = 0;
    int m_nImageRight = 0;
    int m_nImageBottom = 0;
};
