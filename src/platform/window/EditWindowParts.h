#pragma once
// The text-input engine and view behind an edit-class window, for the
// classes built on the edit class's procedure (the rich edit class).

#include "platform/base/WinDef.h"
#include "platform/window/TextInputEngine.h"
#include "platform/window/TextInputView.h"

namespace platform {

struct EditWindowParts {
    TextInputEngine* engine = nullptr;
    TextInputView* view = nullptr;
};

// Both null when the window is no edit (or not yet created).
EditWindowParts EditWindowPartsOf(HWND hwnd);

}  // namespace platform
