#pragma once
// Windowless text services: the text-input engine for a control that has no
// window of its own. The control's host object (ITextHost) gives the
// services their client rectangle, formats, property bits and the window to
// draw caret and input-method context on; the services take the control's
// keys, characters and focus as window messages (TxSendMessage), draw into
// the control's DC (TxDraw) and tell the host about changes (TxNotify with
// EN_CHANGE, TxViewChange, TxInvalidateRect). CreateTextServices makes them;
// the platform is where they live, so no library has to be found.

#include <algorithm>
#include <cstdint>

#include "platform/base/Guid.h"
#include "platform/base/WinDef.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/CommCtrl.h"
#include "platform/window/EditControl.h"
#include "platform/window/WinUser.h"

#ifndef LUMORA_IUNKNOWN_DEFINED
#define LUMORA_IUNKNOWN_DEFINED
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
#endif

using HIMC = void*;

// ---- Formats ------------------------------------------------------------------

struct CHARFORMAT2W {
    UINT cbSize = sizeof(CHARFORMAT2W);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0;  // twips
    LONG yOffset = 0;
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    wchar_t szFaceName[LF_FACESIZE] = {};
    WORD wWeight = 0;
};

constexpr int MAX_TAB_STOPS = 32;

struct PARAFORMAT2 {
    UINT cbSize = sizeof(PARAFORMAT2);
    DWORD dwMask = 0;
    WORD wNumbering = 0;
    WORD wEffects = 0;
    LONG dxStartIndent = 0;
    LONG dxRightIndent = 0;
    LONG dxOffset = 0;
    WORD wAlignment = 0;
    SHORT cTabCount = 0;
    LONG rgxTabs[MAX_TAB_STOPS] = {};
};

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_DISABLED = 0x00002000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = CFM_BOLD;
constexpr DWORD CFE_ITALIC = CFM_ITALIC;
constexpr DWORD CFE_UNDERLINE = CFM_UNDERLINE;
constexpr DWORD CFE_DISABLED = CFM_DISABLED;
constexpr DWORD CFE_AUTOCOLOR = CFM_COLOR;

constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;

struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0;
};

// ---- Styles, messages and notifications of rich edits ---------------------------
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_DISABLENOSCROLL = 0x2000;

constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETLANGOPTIONS = WM_USER + 120;
constexpr UINT EM_GETLANGOPTIONS = WM_USER + 121;

// EM_SETCHARFORMAT and EM_GETCHARFORMAT scopes (wParam): the default
// format, the selection (with SCF_WORD: the word at the caret when nothing
// is selected), all of the text.
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_WORD = 0x0002;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr LPARAM IMF_AUTOKEYBOARD = 0x0001;
constexpr LPARAM IMF_AUTOFONT = 0x0002;
constexpr LPARAM IMF_DUALFONT = 0x0080;

constexpr UINT EN_MSGFILTER = 0x0700;
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr UINT EN_CORRECTTEXT = 0x0705;
constexpr UINT EN_IMECHANGE = 0x0707;
constexpr UINT EN_DRAGDROPDONE = 0x070C;

struct REQRESIZE {
    NMHDR nmhdr;
    RECT rc;
};

// ---- Host property bits ---------------------------------------------------------
constexpr DWORD TXTBIT_RICHTEXT = 0x00000001;
constexpr DWORD TXTBIT_MULTILINE = 0x00000002;
constexpr DWORD TXTBIT_READONLY = 0x00000004;
constexpr DWORD TXTBIT_SHOWACCELERATOR = 0x00000008;
constexpr DWORD TXTBIT_USEPASSWORD = 0x00000010;
constexpr DWORD TXTBIT_HIDESELECTION = 0x00000020;
constexpr DWORD TXTBIT_SAVESELECTION = 0x00000040;
constexpr DWORD TXTBIT_AUTOWORDSEL = 0x00000080;
constexpr DWORD TXTBIT_VERTICAL = 0x00000100;
constexpr DWORD TXTBIT_SELBARCHANGE = 0x00000200;
constexpr DWORD TXTBIT_WORDWRAP = 0x00000400;
constexpr DWORD TXTBIT_ALLOWBEEP = 0x00000800;
constexpr DWORD TXTBIT_DISABLEDRAG = 0x00001000;
constexpr DWORD TXTBIT_VIEWINSETCHANGE = 0x00002000;
constexpr DWORD TXTBIT_BACKSTYLECHANGE = 0x00004000;
constexpr DWORD TXTBIT_MAXLENGTHCHANGE = 0x00008000;
constexpr DWORD TXTBIT_SCROLLBARCHANGE = 0x00010000;
constexpr DWORD TXTBIT_CHARFORMATCHANGE = 0x00020000;
constexpr DWORD TXTBIT_PARAFORMATCHANGE = 0x00040000;
constexpr DWORD TXTBIT_EXTENTCHANGE = 0x00080000;
constexpr DWORD TXTBIT_CLIENTRECTCHANGE = 0x00100000;

enum TXTBACKSTYLE { TXTBACK_TRANSPARENT = 0, TXTBACK_OPAQUE = 1 };
enum TXTVIEW { TXTVIEW_ACTIVE = 0, TXTVIEW_INACTIVE = -1 };
constexpr DWORD DVASPECT_CONTENT = 1;

// ---- The two interfaces -----------------------------------------------------------
struct ITextHost : public IUnknown {
    virtual HDC TxGetDC() = 0;
    virtual INT TxReleaseDC(HDC dc) = 0;
    virtual BOOL TxShowScrollBar(INT bar, BOOL show) = 0;
    virtual BOOL TxEnableScrollBar(INT bars, INT arrows) = 0;
    virtual BOOL TxSetScrollRange(INT bar, LONG minimum, INT maximum, BOOL redraw) = 0;
    virtual BOOL TxSetScrollPos(INT bar, INT position, BOOL redraw) = 0;
    virtual void TxInvalidateRect(LPCRECT rect, BOOL mode) = 0;
    virtual void TxViewChange(BOOL update) = 0;
    virtual BOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) = 0;
    virtual BOOL TxShowCaret(BOOL show) = 0;
    virtual BOOL TxSetCaretPos(INT x, INT y) = 0;
    virtual BOOL TxSetTimer(UINT id, UINT timeout) = 0;
    virtual void TxKillTimer(UINT id) = 0;
    virtual void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updated,
                                  UINT flags) = 0;
    virtual void TxSetCapture(BOOL capture) = 0;
    virtual void TxSetFocus() = 0;
    virtual void TxSetCursor(HCURSOR cursor, BOOL text) = 0;
    virtual BOOL TxScreenToClient(LPPOINT point) = 0;
    virtual BOOL TxClientToScreen(LPPOINT point) = 0;
    virtual HRESULT TxActivate(LONG* oldState) = 0;
    virtual HRESULT TxDeactivate(LONG newState) = 0;
    virtual HRESULT TxGetClientRect(LPRECT client) = 0;
    virtual HRESULT TxGetViewInset(LPRECT inset) = 0;
    virtual HRESULT TxGetCharFormat(const CHARFORMAT2W** format) = 0;
    virtual HRESULT TxGetParaFormat(const PARAFORMAT2** format) = 0;
    virtual COLORREF TxGetSysColor(int index) = 0;
    virtual HRESULT TxGetBackStyle(TXTBACKSTYLE* style) = 0;
    virtual HRESULT TxGetMaxLength(DWORD* length) = 0;
    virtual HRESULT TxGetScrollBars(DWORD* bars) = 0;
    virtual HRESULT TxGetPasswordChar(wchar_t* character) = 0;
    virtual HRESULT TxGetAcceleratorPos(LONG* position) = 0;
    virtual HRESULT TxGetExtent(SIZE* extent) = 0;
    virtual HRESULT OnTxCharFormatChange(const CHARFORMAT2W* format) = 0;
    virtual HRESULT OnTxParaFormatChange(const PARAFORMAT2* format) = 0;
    virtual HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) = 0;
    virtual HRESULT TxNotify(DWORD code, void* data) = 0;
    virtual HIMC TxImmGetContext() = 0;
    virtual void TxImmReleaseContext(HIMC context) = 0;
    virtual HRESULT TxGetSelectionBarWidth(LONG* width) = 0;

protected:
    ~ITextHost() = default;
};

struct ITextServices : public IUnknown {
    virtual HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
    // Draws into the DC: `bounds` is the client rectangle, `update` the part
    // to paint (null for all).
    virtual HRESULT TxDraw(DWORD aspect, HDC dc, LPCRECT bounds, LPCRECT update, LONG view) = 0;
    virtual HRESULT TxSetText(LPCWSTR text) = 0;
    virtual HRESULT TxGetText(wchar_t** text) = 0;  // released with delete[]
    virtual HRESULT OnTxInPlaceActivate(LPCRECT client) = 0;
    virtual HRESULT OnTxInPlaceDeactivate() = 0;
    virtual HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD bits) = 0;

protected:
    ~ITextServices() = default;
};

// {8D33F740-CF58-11CE-A89D-00AA006CADC5}
inline const IID IID_ITextServices = {
    0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
// {13E670F4-1A5A-11CF-ABEB-00AA00B65EA1}
inline const IID IID_ITextHost = {
    0x13E670F4, 0x1A5A, 0x11CF, {0xAB, 0xEB, 0x00, 0xAA, 0x00, 0xB6, 0x5E, 0xA1}};
inline const IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

using PCreateTextServices = HRESULT (*)(IUnknown* outer, ITextHost* host, IUnknown** services);
// Makes text services for a host (no aggregation: `outer` must be null).
HRESULT CreateTextServices(IUnknown* outer, ITextHost* host, IUnknown** services);
