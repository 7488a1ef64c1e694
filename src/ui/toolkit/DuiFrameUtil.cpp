/*
 * Answers WM_NCCALCSIZE by writing the wanted client rectangle, in screen coordinates, into the
 * first rectangle of the message's parameters.
 */
#include "ui/toolkit/DuiFrameUtil.h"

#include "platform/window/Window.h"

void DuiFramelessClientArea(HWND hwnd, BOOL calcValidRects, NCCALCSIZE_PARAMS* params, int band) {
    if (params == nullptr) {
        return;
    }
    // Windows supplies the proposed position only when calcValidRects is set.
    if (calcValidRects && params->lppos != nullptr) {
        const WINDOWPOS& pos = *params->lppos;
        params->rgrc[0] = RECT{pos.x + band, pos.y + band, pos.x + pos.cx - band, pos.y + pos.cy - band};
    } else {
        RECT window{};
        ::GetWindowRect(hwnd, &window);
        params->rgrc[0] = window;
    }
}
