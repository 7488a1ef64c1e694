#pragma once
// What the handlers of the start-up dialogs share: a text put into a control
// by name, and the title, styles and answers of their message boxes. UI
// thread only.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiShownText.h"

// Shows the text as the title of the handler's control of that name, when
// the control has a font (and so a title). The texts come from servers:
// they are cut to what a control can lay out.
inline void SetText(CDuiHandler& handler, const wchar_t* name, const CString& text) {
    if (auto* control = dynamic_cast<CControlBaseFont*>(handler.FindControl(name))) {
        control->SetTitle(BoundShownText(text));
    }
}

inline constexpr const wchar_t* kMessageBoxTitle = L"訊息通知";
inline constexpr UINT kBoxError = 0x10;
inline constexpr UINT kBoxOkCancelError = 0x11;
inline constexpr UINT kBoxYesNo = 4;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
