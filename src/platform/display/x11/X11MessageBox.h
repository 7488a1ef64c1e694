#pragma once
// The system message box on an X server: a dialog window of its own,
// drawn with Cairo and Pango, with the text wrapped to a readable width, the
// icon and the buttons of its type. It answers only what the person chose:
// a click on a button, Enter (the focused button), Escape (Cancel, or OK
// when OK is the only button), a button's letter, or the window manager's
// close button where Escape would answer. It speaks on a connection of its
// own, so it works on any thread, before any window exists and without the
// toolkit; the calling thread's messages keep flowing while it waits.

#include <string>
#include <vector>

#include "platform/window/WinUser.h"

namespace platform {

class X11MessageBox {
public:
    // One button: the answer it gives and its label.
    struct Button {
        int answer = 0;
        std::wstring label;
        wchar_t letter = 0;  // typed alone or with Alt, presses the button; 0: none
    };

    // The buttons of a message-box type (MB_OK, MB_YESNO, ...), left to right.
    static std::vector<Button> ButtonsOf(UINT type);
    // Where the buttons of a box of the given client size sit (in the box's
    // coordinates, for `dpi`), left to right as ButtonsOf lists them.
    static std::vector<RECT> PlaceButtons(int width, int height, UINT type, int dpi);
    // The answer of the close button and of Escape; 0 when the box has none
    // (Yes/No, Abort/Retry/Ignore: the person must choose).
    static int CancelAnswer(UINT type);

    // Shows the box on the X server `displayName` and waits for the answer.
    // `owner` is the owner's X window (0: none) and `ownerRect` its place on
    // the screen; the box is centred on it, else on `workArea`. Returns 0
    // when no box could be shown (the text was still written to stderr).
    static int Show(const char* displayName, unsigned long owner, const RECT* ownerRect, const RECT& workArea,
                    int dpi, const std::wstring& text, const std::wstring& caption, UINT type);
};

}  // namespace platform
