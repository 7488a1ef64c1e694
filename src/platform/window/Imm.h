#pragma once
// The input-method context of a window: what the display's input method is
// composing for it and the result it committed last. A display backend (or a
// test) routes compositions with RouteComposition and
// RouteCompositionResult; the focus window gets WM_IME_STARTCOMPOSITION,
// WM_IME_COMPOSITION (GCS_COMPSTR while composing, GCS_RESULTSTR with the
// result) and WM_IME_ENDCOMPOSITION, and reads the strings with
// ImmGetCompositionStringW. The default processing of a result sends its
// characters one by one as WM_CHAR.
//
// The keyboard layout in use is one for the whole desktop. The display's
// input methods do not tell their language, so the layout is a US keyboard
// unless the display (or a test) names another with SetKeyboardLayout.

#include <string>

#include "platform/window/WinUser.h"

using HIMC = void*;

constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_CHAR = 0x0286;

constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_CURSORPOS = 0x0080;
constexpr DWORD GCS_RESULTSTR = 0x0800;

constexpr LONG IMM_ERROR_NODATA = -1;

// Where the input method's candidate window goes (client coordinates).
constexpr DWORD CFS_CANDIDATEPOS = 0x0040;
constexpr DWORD CFS_EXCLUDE = 0x0080;

struct CANDIDATEFORM {
    DWORD dwIndex = 0;
    DWORD dwStyle = 0;
    POINT ptCurrentPos{};
    RECT rcArea{};
};
using LPCANDIDATEFORM = CANDIDATEFORM*;

HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// Bytes of the string asked for; with a buffer, copies at most `bufferBytes`
// of it (wide characters, no terminator).
LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bufferBytes);
// Places the candidate window: at `ptCurrentPos` (CFS_CANDIDATEPOS), or below
// `rcArea`, which it must not cover (CFS_EXCLUDE). The desktop's input method
// is told where the text goes.
BOOL ImmSetCandidateWindow(HIMC context, LPCANDIDATEFORM form);

// The layout in use (the thread id is ignored: one layout for the desktop).
HKL GetKeyboardLayout(DWORD threadId);
// Whether the layout is an input method's (device word 0xE0nn).
BOOL ImmIsIME(HKL layout);
// The input method's description; with a buffer, copies at most
// `bufferLength` - 1 characters and a terminator. The length copied (or
// needed, without a buffer); 0 for a layout that has none.
UINT ImmGetDescriptionW(HKL layout, LPWSTR buffer, UINT bufferLength);

namespace platform {

// The text being composed for the focus window (empty ends the composition
// without a result).
void RouteComposition(const std::wstring& composition);
// The committed result for the focus window; ends the composition.
void RouteCompositionResult(const std::wstring& result);
// The composition a window shows now (for the display's preedit spot).
std::wstring CompositionOf(HWND hwnd);
// Forgets a destroyed window's context.
void ForgetInputContext(HWND hwnd);
// DefWindowProc's part: a result becomes WM_CHAR messages.
LRESULT DefaultImeComposition(HWND hwnd, LPARAM flags);
// The keyboard layout in use from now on, with its input method's
// description (empty for a plain keyboard).
void SetKeyboardLayout(HKL layout, const std::wstring& description);

}  // namespace platform
