/*
 * Keeps a shadow window in step with a parent window. Initialize has to run first, because Create
 * does nothing without it. Create enters the object in the map behind Shadows, makes the shadow
 * window and subclasses the parent; from then on ParentProc finds the object by window handle,
 * reacts to the message and passes it on. Update measures the parent, gets the pixels from
 * ComputeShadowPixels or the image, and hands them to the layered window. The bits in m_Status,
 * with m_bUpdate, decide when that happens.
 */
#include "ui/toolkit/WndShadow.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DuiImageDraw.h"

namespace {

constexpr const wchar_t* kShadowClass = L"DuskenShadowWnd";
// Largest size and offset, in either direction, that SetSize and SetPosition accept. It has to
// stay within the range of signed char, to which the accepted values are narrowed.
constexpr int kLimit = 20;

bool g_initialized = false;
HINSTANCE g_shadowInstance = nullptr;

// Parent window -> its shadow. UI thread only.
std::map<HWND, CWndShadow*>& Shadows() {
    static auto* shadows = new std::map<HWND, CWndShadow*>();
    return *shadows;
}

// Scales each channel by the alpha and puts the alpha in the top byte. For alpha 150 and RGB(255,
// 128, 0), red becomes 150, green 128 * 150 / 255 = 75 and blue 0, which gives 0x96964B00. The
// alpha must lie in 0 to 255.
std::uint32_t Premultiplied(int alpha, COLORREF colour) {
    const auto a = static_cast<std::uint32_t>(alpha);
    return a << 24 | (GetRValue(colour) * a / 255) << 16 | (GetGValue(colour) * a / 255) << 8 |
           (GetBValue(colour) * a / 255);
}

bool IsEmpty(const ShadowSpan& span) {
    return span.start >= span.end;
}

}  // namespace

// Works in three passes: the outline is shrunk, a round kernel is stamped along its edges, and the
// inside is filled solid except where the window lies. Rows missing from a short outline count as
// empty.
std::vector<std::uint32_t> ComputeShadowPixels(const std::vector<ShadowSpan>& outline, int width, int height,
                                               int size, int sharpness, int darkness, int offsetX, int offsetY,
                                               COLORREF colour) {
    const int s = size;
    const int k = sharpness;
    const int ws = width + 2 * s;
    const int hs = height + 2 * s;
    // A negative size can outweigh a small window: width 30 with size -20 gives ws = -10. The
    // clamp keeps the cast to size_t from turning that into a huge allocation.
    std::vector<std::uint32_t> pixels(static_cast<size_t>(std::max(ws, 0)) * static_cast<size_t>(std::max(hs, 0)),
                                      0);
    if (ws <= 0 || hs <= 0) {
        return pixels;
    }
    const ShadowSpan empty{width, 0};

    // The outline, moved into the working rows and shrunk by the blur width.
    const int n = std::max(height, hs);
    // One spare empty row above and below lets the shrinking loop read j - 1 and j + 1 without a
    // bounds check.
    std::vector<ShadowSpan> rows(static_cast<size_t>(n + 2), empty);
    for (int y = 0; y < height && y < static_cast<int>(outline.size()); ++y) {
        const int row = s >= 0 ? y + 1 + s : y + 1;
        if (row >= 0 && row < n + 2) {
            rows[static_cast<size_t>(row)] = ShadowSpan{outline[static_cast<size_t>(y)].start + s,
                                                        outline[static_cast<size_t>(y)].end + s};
        }
    }
    // Each step takes one pixel off every side, which the blur later adds back. With size 0 and
    // sharpness 5, a full 100 x 50 outline shrinks in five steps to columns 5 to 94 and rows 5 to
    // 44. With size at or above sharpness no step runs.
    for (int step = 0; step < k - s; ++step) {
        std::vector<ShadowSpan> next(rows.size(), empty);
        for (int j = 1; j <= n; ++j) {
            const ShadowSpan& up = rows[static_cast<size_t>(j - 1)];
            const ShadowSpan& at = rows[static_cast<size_t>(j)];
            const ShadowSpan& down = rows[static_cast<size_t>(j + 1)];
            next[static_cast<size_t>(j)] = ShadowSpan{std::max({up.start, at.start, down.start}) + 1,
                                                      std::min({up.end, at.end, down.end}) - 1};
        }
        rows.swap(next);
    }
    // Turns a picture row into an index in rows, skipping the spare row and, for a negative size,
    // the rows cut off at the top. With s = -3, picture row 0 reads index 4, which holds outline
    // row 3.
    const int shift = 1 + std::max(-s, 0);
    auto shadowRow = [&](int i) -> ShadowSpan {
        const int index = i + shift;
        return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)] : empty;
    };

    // The kernel: solid inside the centre radius, fading to the edge.
    const int radius = std::max(s, k);
    const int centre = s > k ? s - k : 0;
    const int side = 2 * radius + 1;
    std::vector<std::uint32_t> kernel(static_cast<size_t>(side * side), 0);
    for (int v = -radius; v <= radius; ++v) {
        for (int u = -radius; u <= radius; ++u) {
            const double r = std::sqrt(static_cast<double>(u * u + v * v));
            std::uint32_t value = 0;
            if (r < centre) {
                value = Premultiplied(darkness, colour);
            } else if (r <= radius) {
                // Falls in a straight line from full darkness. With centre 0, sharpness 5 and
                // darkness 150, distance 3 gives (1 - 3 / 6) * 150 = 75. The + 1 keeps the divisor
                // above zero when sharpness is 0.
                const double fade = (1.0 - (r - centre) / (k + 1)) * darkness;
                value = Premultiplied(std::max(static_cast<int>(fade), 0), colour);
            }
            kernel[static_cast<size_t>((v + radius) * side + (u + radius))] = value;
        }
    }
    auto pixel = [&](int x, int y) -> std::uint32_t& { return pixels[static_cast<size_t>(y * ws + x)]; };
    auto stamp = [&](int cx, int cy) {
        for (int v = -radius; v <= radius; ++v) {
            const int y = cy + v;
            if (y < 0 || y >= hs) {
                continue;
            }
            for (int u = -radius; u <= radius; ++u) {
                const int x = cx + u;
                if (x < 0 || x >= ws) {
                    continue;
                }
                const std::uint32_t value = kernel[static_cast<size_t>((v + radius) * side + (u + radius))];
                // Overlapping stamps keep the strongest value instead of adding up. Comparing
                // whole words works because the alpha sits in the top byte and all values share
                // one colour.
                if (value > pixel(x, y)) {
                    pixel(x, y) = value;
                }
            }
        }
    };

    // Blur the outline: the kernel along the left and right edges of each row.
    for (int i = radius; i < hs - radius; ++i) {
        const ShadowSpan at = shadowRow(i);
        if (IsEmpty(at)) {
            continue;
        }
        const ShadowSpan up = shadowRow(i - 1);
        const ShadowSpan down = shadowRow(i + 1);
        int x = at.start;
        // Stamps the pixels that a neighbouring row leaves uncovered, plus one, so a slanted edge
        // has no gaps. With this row at [2, 20) and both neighbours at [4, 20), columns 2 to 4 are
        // stamped here and column 19 by the next loop.
        for (; x < std::min(std::max(up.start, down.start) + 1, at.end); ++x) {
            stamp(x, i);
        }
        // Starting no earlier than x avoids stamping a pixel twice. Beside an empty row the two
        // loops together cover the whole span, which draws the top and bottom edges.
        for (x = std::max(x, std::min(up.end, down.end) - 1); x < at.end; ++x) {
            stamp(x, i);
        }
    }

    // Fill the inside solid and cut out the place under the window.
    const std::uint32_t solid = Premultiplied(darkness, colour);
    auto fill = [&](int row, int from, int to, std::uint32_t value) {
        if (row < 0 || row >= hs) {
            return;
        }
        for (int x = std::max(from, 0); x < std::min(to, ws); ++x) {
            pixel(x, row) = value;
        }
    };
    // The range also takes in rows where only the blur meets the window, since that has to be cut
    // out too. With size 0, offset 5, radius 5 and height 50 it covers rows 0 to 44, which are
    // window rows 5 to 49.
    const int first = std::min(radius, std::max(s - offsetY, 0));
    const int last = std::max(hs - radius, std::min(height + s - offsetY, height + 2 * s));
    for (int i = first; i < last; ++i) {
        const ShadowSpan at = shadowRow(i);
        const int y = i - s + offsetY;
        if (y < 0 || y >= height || y >= static_cast<int>(outline.size())) {
            fill(i, at.start, at.end, solid);
            continue;
        }
        const ShadowSpan& window = outline[static_cast<size_t>(y)];
        fill(i, at.start, std::min(window.start + s - offsetX, at.end), solid);
        // An owned window stays above its owner, so without this cut the shadow would darken the
        // window itself. Width 100 with size 0 and offset 5 clears columns 0 to 94 and leaves a
        // strip from 95 to 99.
        fill(i, std::max(window.start + s - offsetX, 0), std::min(window.end + s - offsetX, ws), 0);
        fill(i, std::max(window.end + s - offsetX, at.start), at.end, solid);
    }
    return pixels;
}

// ---- The shadow window ----------------------------------------------------------------------

CWndShadow::~CWndShadow() {
    if (m_hParent != nullptr) {
        auto& shadows = Shadows();
        const auto found = shadows.find(m_hParent);
        if (found != shadows.end() && found->second == this) {
            // The parent outlives its shadow object: give it back its own
            // window procedure and drop the shadow window.
            if (m_OriParentProc != nullptr && IsWindow(m_hParent)) {
                SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OriParentProc));
            }
            shadows.erase(found);
        }
    }
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
        DestroyWindow(m_hWnd);
    }
}

BOOL CWndShadow::Initialize(HINSTANCE instance) {
    if (g_initialized) {
        return FALSE;
    }
    g_shadowInstance = instance;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kShadowClass;
    RegisterClassExW(&windowClass);
    g_initialized = true;
    return TRUE;
}

BOOL CWndShadow::IsInitialized() {
    return g_initialized;
}

void CWndShadow::Create(HWND parent) {
    if (!g_initialized || parent == nullptr) {
        return;
    }
    // The entry has to exist before the subclass is installed at the end, because ParentProc finds
    // the object through it.
    Shadows()[parent] = this;
    m_hParent = parent;
    m_hWnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, L"",
                             WS_POPUP | WS_BORDER | WS_SYSMENU, 0, 0, 0, 0, parent, nullptr, g_shadowInstance,
                             nullptr);
    const LONG style = GetWindowLongW(parent, GWL_STYLE);
    if (!(style & WS_VISIBLE)) {
        m_Status = SS_ENABLED;
    } else if (style & (WS_MAXIMIZE | WS_MINIMIZE)) {
        m_Status = SS_ENABLED | SS_PARENTVISIBLE;
    } else {
        m_Status = SS_ENABLED | SS_VISABLE | SS_PARENTVISIBLE;
        ShowWindow(m_hWnd, SW_SHOWNA);
        Update(parent);
    }
    m_OriParentProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc)));
}

BOOL CWndShadow::SetSize(int size) {
    if (size > kLimit || size < -kLimit) {
        return FALSE;
    }
    m_nSize = static_cast<signed char>(size);
    if (m_Status & SS_VISABLE) {
        Update(m_hParent);
    }
    return TRUE;
}

BOOL CWndShadow::SetPosition(int x, int y) {
    if (x > kLimit || x < -kLimit || y > kLimit || y < -kLimit) {
        return FALSE;
    }
    m_nxOffset = static_cast<signed char>(x);
    m_nyOffset = static_cast<signed char>(y);
    if (m_Status & SS_VISABLE) {
        Update(m_hParent);
    }
    return TRUE;
}

BOOL CWndShadow::SetImage(Gdiplus::Image* image, int left, int top, int right, int bottom) {
    // No redraw follows: the new picture appears with the next Update. The image has to stay alive
    // as long as Update may draw it.
    m_pImage = image;
    m_nImageLeft = left;
    m_nImageTop = top;
    m_nImageRight = right;
    m_nImageBottom = bottom;
    return TRUE;
}

POINT CWndShadow::ShadowOrigin(const RECT& parentRect) const {
    if (m_pImage != nullptr) {
        return POINT{parentRect.left - m_nImageLeft, parentRect.top - m_nImageTop};
    }
    return POINT{parentRect.left + m_nxOffset - m_nSize, parentRect.top + m_nyOffset - m_nSize};
}

void CWndShadow::Update(HWND parent) {
    if (m_hWnd == nullptr || parent == nullptr) {
        return;
    }
    RECT parentRect{};
    GetWindowRect(parent, &parentRect);
    const int w = parentRect.right - parentRect.left;
    const int h = parentRect.bottom - parentRect.top;
    const int width = m_pImage != nullptr ? w + m_nImageLeft + m_nImageRight : w + 2 * m_nSize;
    const int height = m_pImage != nullptr ? h + m_nImageTop + m_nImageBottom : h + 2 * m_nSize;
    if (width <= 0 || height <= 0) {
        return;
    }

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top shadow row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // At 32 bits a pixel the rows have no padding, so the computed words can be copied in as one
    // block.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        return;
    }
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    auto* pixels = static_cast<std::uint32_t*>(bits);

    if (m_pImage != nullptr) {
        Gdiplus::Graphics graphics(memory);
        DrawImageNineGridEx(graphics, m_pImage, RECT{0, 0, width, height}, 0, 0,
                            static_cast<int>(m_pImage->GetWidth()), static_cast<int>(m_pImage->GetHeight()),
                            m_nImageLeft, m_nImageTop, m_nImageRight + 1, m_nImageBottom + 1);
    } else {
        std::vector<ShadowSpan> outline(static_cast<size_t>(std::max(h, 0)), ShadowSpan{w, 0});
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // Each row keeps just its first and last column inside the region, so a hole between them
        // counts as covered. Columns 3 to 9 give the span [3, 10). A row without a hit stays at
        // {w, 0}, which is empty.
        if (GetWindowRgn(parent, region) != ERROR) {
            for (int y = 0; y < h; ++y) {
                int first = 0;
                while (first < w && !PtInRegion(region, first, y)) {
                    ++first;
                }
                if (first == w) {
                    continue;
                }
                int lastX = w - 1;
                while (lastX > first && !PtInRegion(region, lastX, y)) {
                    --lastX;
                }
                outline[static_cast<size_t>(y)] = ShadowSpan{first, lastX + 1};
            }
        }
        DeleteObject(region);
        const std::vector<std::uint32_t> shadow = ComputeShadowPixels(
            outline, w, h, m_nSize, m_nSharpness, m_nDarkness, m_nxOffset, m_nyOffset, m_Color);
        std::copy(shadow.begin(), shadow.end(), pixels);
    }

    POINT origin = ShadowOrigin(parentRect);
    SetWindowPos(m_hWnd, nullptr, origin.x, origin.y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    SIZE size{width, height};
    POINT source{0, 0};
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    // Sets position, size and pixels in one call. AC_SRC_ALPHA needs premultiplied channels, which
    // Premultiplied supplies for the computed picture.
    UpdateLayeredWindow(m_hWnd, nullptr, &origin, &size, memory, &source, 0, &blend, ULW_ALPHA);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

void CWndShadow::Show(HWND parent) {
    (void)parent;
    ShowWindow(m_hWnd, SW_SHOWNA);
    m_Status |= SS_VISABLE;
}

// Does the shadow's part first and then calls the parent's former procedure; the object is not
// touched after that call. A window without a map entry gets default handling.
LRESULT CWndShadow::ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& shadows = Shadows();
    const auto found = shadows.find(hwnd);
    if (found == shadows.end()) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    CWndShadow* shadow = found->second;
    const WNDPROC original = shadow->m_OriParentProc;
    switch (message) {
        case WM_DESTROY:
            if (shadow->m_hWnd != nullptr) {
                DestroyWindow(shadow->m_hWnd);
                // With the handle cleared, a later Update returns at once and the destructor skips
                // DestroyWindow.
                shadow->m_hWnd = nullptr;
            }
            break;
        case WM_MOVE:
            if (shadow->m_Status & SS_VISABLE) {
                RECT rect{};
                GetWindowRect(hwnd, &rect);
                const POINT origin = shadow->ShadowOrigin(rect);
                SetWindowPos(shadow->m_hWnd, nullptr, origin.x, origin.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        case WM_SIZE:
            if (shadow->m_Status & SS_ENABLED) {
                if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
                    ShowWindow(shadow->m_hWnd, SW_HIDE);
                    // SS_PARENTVISIBLE stays set, so the next restored size takes the branch below
                    // and shows the shadow again.
                    shadow->m_Status &= static_cast<BYTE>(~SS_VISABLE);
                } else if (shadow->m_Status & SS_PARENTVISIBLE) {
                    // Growth in either direction waits for the next WM_PAINT; otherwise the shadow
                    // is redrawn now. Going from 800 x 600 to 810 x 590 waits, since the width
                    // grew. m_WndSize starts at 0, so the first non-empty size waits too.
                    if (LOWORD(lParam) > LOWORD(shadow->m_WndSize) || HIWORD(lParam) > HIWORD(shadow->m_WndSize)) {
                        shadow->m_bUpdate = true;
                    } else {
                        shadow->Update(hwnd);
                    }
                    if (!(shadow->m_Status & SS_VISABLE)) {
                        shadow->Show(hwnd);
                    }
                }
                shadow->m_WndSize = lParam;
            }
            break;
        case WM_PAINT:
            if (shadow->m_bUpdate) {
                shadow->Update(hwnd);
                shadow->m_bUpdate = false;
            }
            break;
        case WM_SHOWWINDOW:
            if (shadow->m_Status & SS_ENABLED) {
                if (wParam == 0) {
                    ShowWindow(shadow->m_hWnd, SW_HIDE);
                    // Clearing both bits keeps later size messages from showing a shadow for a
                    // hidden parent.
                    shadow->m_Status &= static_cast<BYTE>(~(SS_VISABLE | SS_PARENTVISIBLE));
                } else {
                    // Shown again: the shadow comes back with the next size
                    // message, which a popup parent is sent at once.
                    shadow->m_bUpdate = true;
                    // Has to be set before the posted WM_SIZE is handled, since that case shows
                    // nothing without it.
                    shadow->m_Status |= SS_PARENTVISIBLE;
                    ShowWindow(shadow->m_hWnd, SW_HIDE);
                    shadow->m_Status &= static_cast<BYTE>(~SS_VISABLE);
                    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_POPUP) {
                        RECT client{};
                        GetClientRect(hwnd, &client);
                        // Posted, so it is handled after the current message. The parent's own
                        // procedure receives it too.
                        PostMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
                    }
                }
            }
            break;
        case WM_NCDESTROY:
            // This is the last message a window gets and its handle may be reused, so the entry
            // has to go. The null m_hParent tells the destructor that there is no procedure to
            // restore.
            shadows.erase(hwnd);
            shadow->m_hParent = nullptr;
            break;
        case WM_EXITSIZEMOVE:
            // Draws the final size once the drag ends, whether or not an update is still pending.
            if (shadow->m_Status & SS_VISABLE) {
                shadow->Update(hwnd);
            }
            break;
        default:
            break;
    }
    return CallWindowProcW(original, hwnd, message, wParam, lParam);
}
