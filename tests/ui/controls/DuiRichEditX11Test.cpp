// A rich edit in a dialog on an X desktop whose keyboard has another layout
// than the US one: keys pressed with XTest type what they show in that
// layout (letters at other places, shifted digits, punctuation, AltGr), and
// the letter keys give the virtual keys of their letters.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/ToolkitProgramFolder.h"
#include "support/X11DesktopTest.h"
#include "support/XvfbServer.h"
#include "ui/controls/DuiRichEdit.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using testsupport::PumpUntil;

const wchar_t kLayout[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="120" crbk="FFFFFF">
  <body>
    <richedit name="entry" pos="10,10,290,60"/>
  </body>
</dlg>)";

// One key press: the key at the place of `place` on a US keyboard, with
// Shift or AltGr (the right Alt key) held.
struct Stroke {
    KeySym place;
    bool shift = false;
    bool altGr = false;
};

// The text's characters as hexadecimal codes, for failure messages.
std::string Codes(const std::wstring& text) {
    std::string codes;
    for (wchar_t character : text) {
        char code[12];
        std::snprintf(code, sizeof code, " %04X", static_cast<unsigned>(character));
        codes += code;
    }
    return codes;
}

class DuiRichEditX11Test : public testsupport::X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (!DesktopReady()) {
            return;
        }
        if (testsupport::FindSetXkbMap().empty()) {
            GTEST_SKIP() << "setxkbmap is not installed";
        }
        m_folder.Write("xml/resource.xml", "<?xml version=\"1.0\"?><root/>");
        // The places are read while the keyboard is still a US one.
        m_shift = XKeysymToKeycode(m_peer, XK_Shift_L);
        m_rightAlt = XKeysymToKeycode(m_peer, XK_Alt_R);
        ASSERT_NE(m_shift, 0);
        ASSERT_NE(m_rightAlt, 0);
    }

    // A shown dialog holding the X focus, its rich edit the focus control.
    CDuiRichEdit* OpenEntry() {
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(kLayout, nullptr, L"", FALSE);
        if (dialog == nullptr) {
            return nullptr;
        }
        const HWND hwnd = dialog->GetSafeHwnd();
        SetWindowPos(hwnd, nullptr, 120, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        dialog->ShowWindow(SW_SHOW);
        if (!PumpUntil([&] { return m_x11->IsShownOnScreen(hwnd); })) {
            return nullptr;
        }
        XSetInputFocus(m_peer, m_x11->NativeWindow(hwnd), RevertToParent, CurrentTime);
        XSync(m_peer, False);
        if (!PumpUntil([&] { return GetForegroundWindow() == hwnd; })) {
            return nullptr;
        }
        auto* entry = dynamic_cast<CDuiRichEdit*>(dialog->GetControl(L"entry"));
        if (entry != nullptr) {
            dialog->SetFocusControl(entry);
        }
        return entry;
    }

    // A stroke's key read now, while the keyboard is a US one.
    struct Press {
        KeyCode code;
        KeyCode held;
    };
    std::vector<Press> Places(const std::vector<Stroke>& strokes) {
        std::vector<Press> presses;
        for (const Stroke& stroke : strokes) {
            presses.push_back(Press{XKeysymToKeycode(m_peer, stroke.place), stroke.shift   ? m_shift
                                                                            : stroke.altGr ? m_rightAlt
                                                                                           : KeyCode{0}});
        }
        return presses;
    }

    void Type(const std::vector<Press>& presses) {
        for (const Press& press : presses) {
            if (press.held != 0) {
                XTestFakeKeyEvent(m_peer, press.held, True, 0);
            }
            XTestFakeKeyEvent(m_peer, press.code, True, 0);
            XTestFakeKeyEvent(m_peer, press.code, False, 0);
            if (press.held != 0) {
                XTestFakeKeyEvent(m_peer, press.held, False, 0);
            }
        }
        XFlush(m_peer);
    }

    ToolkitProgramFolder m_folder;
    KeyCode m_shift = 0;
    KeyCode m_rightAlt = 0;
};

TEST_F(DuiRichEditX11Test, KeysTypeWhatTheyShowInTheActiveLayout) {
    if (!DesktopReady()) {
        return;
    }
    struct Case {
        const char* layout;
        std::vector<Stroke> strokes;
        const wchar_t* text;
        // The virtual key of the first stroke, and the one a US keyboard
        // has there.
        int firstKey;
        int usKey;
    };
    const std::vector<Case> cases = {
        // Z and Y change places; Shift+3 and Shift+7 show the section sign
        // and the slash; the key right of L is an umlaut; AltGr+Q gives the
        // at sign.
        {"de",
         {{XK_y}, {XK_3, true}, {XK_7, true}, {XK_apostrophe}, {XK_q, false, true}, {XK_period}},
         L"z§/ä@.",
         'Z',
         'Y'},
        // A and Q change places; the digit row types its symbols unshifted
        // and its digits with Shift; M sits right of L; AltGr+0 is the at
        // sign.
        {"fr",
         {{XK_q}, {XK_1}, {XK_1, true}, {XK_semicolon}, {XK_0, false, true}, {XK_2}},
         L"a&1m@é",
         'A',
         'Q'},
    };
    std::vector<std::vector<Press>> presses;
    for (const Case& c : cases) {
        presses.push_back(Places(c.strokes));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.layout);
        CDuiRichEdit* entry = OpenEntry();
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(m_server.SetKeyboardLayout(c.layout));
        const SHORT firstBefore = GetKeyState(c.firstKey);
        const SHORT usBefore = GetKeyState(c.usKey);
        Type(presses[i]);
        EXPECT_TRUE(PumpUntil([&] { return std::wstring(entry->GetText().GetString()) == c.text; }))
            << "the rich edit holds " << Codes(entry->GetText().GetString());
        // Each press toggles the key's low state bit.
        EXPECT_NE(GetKeyState(c.firstKey) & 1, firstBefore & 1);
        EXPECT_EQ(GetKeyState(c.usKey) & 1, usBefore & 1);
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::Release();
    }
}

}  // namespace
