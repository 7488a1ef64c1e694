#pragma once
// CDrawingBudget: the pixels that the controls of one window may keep
// between paints (a button's fade frames, a tab's images). A control asks
// before it keeps such a picture; when the window's budget has no room it
// draws what it shows when it is shown instead, so the pixels are the same
// and only the time differs. One budget per window handle, found through
// the control's window; UI thread, the lookup table locked.

#include <cstdint>
#include <memory>

#include "platform/window/WinUser.h"

class CDrawingBudget {
public:
    // Kept pixels held by one control; they go back when it goes.
    class Grant {
    public:
        Grant() = default;
        Grant(Grant&& other) noexcept;
        Grant& operator=(Grant&& other) noexcept;
        Grant(const Grant&) = delete;
        Grant& operator=(const Grant&) = delete;
        ~Grant() { Release(); }

        bool IsHeld() const { return m_budget != nullptr; }
        std::int64_t GetPixels() const { return m_pixels; }
        void Release();

    private:
        friend class CDrawingBudget;
        std::shared_ptr<CDrawingBudget> m_budget;
        std::int64_t m_pixels = 0;
    };

    // The budget of a window's controls (controls without a window share one).
    static std::shared_ptr<CDrawingBudget> ForWindow(HWND hWnd);
    // The pixels the controls of a window keep now.
    static std::int64_t GetKeptPixels(HWND hWnd);
    // How many pixels a window whose client area holds `shownPixels` lets
    // its controls keep.
    static std::int64_t GetLimit(std::int64_t shownPixels);

    // Grants `pixels` when they fit beside what the window keeps; an empty
    // grant when not. `shownPixels` is the window's client area now.
    static Grant Take(const std::shared_ptr<CDrawingBudget>& budget, std::int64_t pixels,
                      std::int64_t shownPixels);

    std::int64_t GetHeld() const { return m_held; }

private:
    std::int64_t m_held = 0;
};
