#pragma once
// What the active keyboard layout's input method takes for itself before a
// control sees the key.

#include "platform/base/WinDef.h"

// A simplified-Chinese (PRC) layout whose input method is active and has a
// description takes the function keys (F1 to F16) and the keys past the
// letters (codes of 0x80 and above).
bool DuiPrcInputMethodTakesKey(UINT key);
