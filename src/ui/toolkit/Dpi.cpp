#include "ui/toolkit/Dpi.h"

#include <cstdint>

#include "platform/gdi/WinGdi.h"

namespace {

int g_dpiX = 96;
int g_dpiY = 96;

// MulDiv: the product in 64 bits, rounded half away from zero.
int MulDiv(int number, int numerator, int denominator) {
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded =
        product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(rounded);
}

}  // namespace

void SetProcessDpiAware() {
    // Linux displays have no per-process DPI virtualisation to opt out of.
}

void InitDpi(int x, int y) {
    if (HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr)) {
        g_dpiX = GetDeviceCaps(display, LOGPIXELSX);
        g_dpiY = GetDeviceCaps(display, LOGPIXELSY);
        DeleteDC(display);
    }
    if (x != 0) {
        g_dpiX = x;
    }
    if (y != 0) {
        g_dpiY = y;
    }
}

void GetDpi(int& x, int& y) {
    x = g_dpiX;
    y = g_dpiY;
}

int DpiScale(int& value) {
    value = MulDiv(value, g_dpiX, 96);
    return value;
}

void DpiScaleXY(int& x, int& y) {
    x = MulDiv(x, g_dpiX, 96);
    y = MulDiv(y, g_dpiY, 96);
}
