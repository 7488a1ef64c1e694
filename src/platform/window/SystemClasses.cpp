/*
 * Builds the descriptions of the built-in window classes, pairing each class name with its window
 * procedure, style bits and cursor. The list is made afresh on each call and returned by value;
 * nothing is registered here.
 */
#include "platform/window/SystemClasses.h"

#include "platform/window/DateTimePicker.h"
#include "platform/window/EditControl.h"
#include "platform/window/MonthCalendar.h"
#include "platform/window/RichEditControl.h"
#include "platform/window/Window.h"

namespace platform {

std::vector<WindowClassInfo> SystemClasses() {
    WindowClassInfo dialog;
    dialog.name = L"#32770";
    dialog.style = CS_DBLCLKS | CS_SAVEBITS;
    dialog.proc = DefDlgProcW;
    // The size is in bytes: 24 where LONG_PTR has 8 bytes, 12 where it has 4.
    dialog.wndExtra = 3 * static_cast<int>(sizeof(LONG_PTR));  // DWLP_MSGRESULT and two more slots
    dialog.cursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32512));

    WindowClassInfo toolTip;
    toolTip.name = L"tooltips_class32";
    toolTip.style = CS_DBLCLKS | CS_SAVEBITS;
    toolTip.proc = ToolTipWindowProc;
    toolTip.cursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32512));

    WindowClassInfo edit;
    edit.name = WC_EDITW;
    edit.style = CS_DBLCLKS;
    edit.proc = EditWindowProc;
    edit.cursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32513));  // the I-beam

    // Starts as a copy, so the edit class must be filled in first. Style and cursor carry over,
    // and a later change to them above reaches rich edits too.
    WindowClassInfo richEdit = edit;
    richEdit.name = MSFTEDIT_CLASS;
    richEdit.proc = RichEditWindowProc;

    WindowClassInfo calendar;
    calendar.name = MONTHCAL_CLASSW;
    calendar.style = CS_DBLCLKS;
    calendar.proc = MonthCalendarWindowProc;
    calendar.cursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32512));

    WindowClassInfo picker;
    picker.name = DATETIMEPICK_CLASSW;
    picker.style = CS_DBLCLKS;
    picker.proc = DateTimePickerWindowProc;
    picker.cursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32512));
    return {dialog, toolTip, edit, richEdit, calendar, picker};
}

}  // namespace platform
