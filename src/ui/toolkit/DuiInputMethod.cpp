/*
 * The key code is tested first, so the layout and its input method are queried only for keys that
 * could be taken at all.
 */
#include "ui/toolkit/DuiInputMethod.h"

#include "platform/window/Imm.h"
#include "platform/window/WinUser.h"

bool DuiPrcInputMethodTakesKey(UINT key) {
    // VK_F1 is 0x70, so this range ends at 0x7F, and only keys below 0x70 fail the next test.
    const bool functionKey = key >= static_cast<UINT>(VK_F1) && key <= static_cast<UINT>(VK_F1) + 15;
    if (!functionKey && key < 0x80) {
        return false;
    }
    constexpr WORD kLanguagePrc = 0x0804;
    const HKL layout = GetKeyboardLayout(0);
    if (LOWORD(reinterpret_cast<DWORD_PTR>(layout)) != kLanguagePrc || !ImmIsIME(layout)) {
        return false;
    }
    wchar_t description[256] = {};
    return ImmGetDescriptionW(layout, description, 256) > 0;
}
