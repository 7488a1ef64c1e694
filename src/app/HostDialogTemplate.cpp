// The program's dialog resource 102: the host of every toolkit dialog. An
// extended template without controls; the toolkit replaces its style, size
// and extended style when the dialog initialises, and places it by gravity.

#include "platform/mfc/Dialog.h"

namespace {

constexpr UINT kHostDialogTemplateId = 102;

const bool g_hostDialogRegistered = [] {
    DialogTemplate host;
    host.style = 0x90C000C0;  // WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT | DS_MODALFRAME
    host.exStyle = WS_EX_APPWINDOW;
    host.x = 0;
    host.y = 0;
    host.cx = 320;
    host.cy = 200;
    host.caption = L"DUI";
    AfxRegisterDialogTemplate(kHostDialogTemplateId, host);
    return true;
}();

}  // namespace
