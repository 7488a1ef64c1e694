#pragma once
// The window classes every process has: the dialog class "#32770", the
// tooltip control "tooltips_class32", the edit class "Edit", the rich edit
// "RICHEDIT50W", the month calendar "SysMonthCal32" and the date-time picker
// "SysDateTimePick32".

#include <vector>

#include "platform/window/WindowObject.h"

namespace platform {

std::vector<WindowClassInfo> SystemClasses();

// The tooltip control's window procedure (ToolTip.cpp).
LRESULT ToolTipWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
