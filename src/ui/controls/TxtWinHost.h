#pragma once
// CTxtWinHost: the text host of a windowless rich edit. It answers the text
// services' questions from its owner (client rectangle, formats, property
// bits, the owning window for the caret and the input method) and passes
// their requests back (repaint, focus, notifications). Reference-counted:
// the owner holds one reference, the services are released with the last.
// UI thread only.

#include "platform/window/TextServices.h"

class CDuiRichEdit;

class CTxtWinHost : public ITextHost {
public:
    CTxtWinHost() = default;
    virtual ~CTxtWinHost();
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    // Formats, flags and the text services; false on any failure.
    bool Init(CDuiRichEdit* owner, DWORD style, const RECT& client, LPCWSTR text);
    ITextServices* GetTextServices() const { return m_pServices; }
    void SetClientRect(const RECT& client);
    const RECT& GetClientRectValue() const { return m_rcClient; }
    CHARFORMAT2W& CharFormat() { return m_charFormat; }
    void SetMaxLength(int length) { m_nMaxLength = length; }
    void SetTransparent(bool transparent) { m_bTransparent = transparent; }
    void SetRichText(bool rich) { m_bRichText = rich; }
    void SetWordWrap(bool wrap) { m_bWordWrap = wrap; }
    void SetInPlaceActive(bool active) { m_bInPlaceActive = active; }
    bool IsInPlaceActive() const { return m_bInPlaceActive; }

    // ---- IUnknown ----------------------------------------------------------------
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // ---- ITextHost ---------------------------------------------------------------
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC dc) override;
    BOOL TxShowScrollBar(INT, BOOL) override { return TRUE; }
    BOOL TxEnableScrollBar(INT, INT) override { return TRUE; }
    BOOL TxSetScrollRange(INT, LONG, INT, BOOL) override { return TRUE; }
    BOOL TxSetScrollPos(INT, INT, BOOL) override { return TRUE; }
    void TxInvalidateRect(LPCRECT rect, BOOL mode) override;
    void TxViewChange(BOOL update) override;
    BOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
    BOOL TxShowCaret(BOOL show) override;
    BOOL TxSetCaretPos(INT x, INT y) override;
    BOOL TxSetTimer(UINT id, UINT timeout) override;
    void TxKillTimer(UINT id) override;
    void TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override {}
    void TxSetCapture(BOOL capture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR cursor, BOOL text) override;
    BOOL TxScreenToClient(LPPOINT point) override;
    BOOL TxClientToScreen(LPPOINT point) override;
    HRESULT TxActivate(LONG*) override { return S_OK; }
    HRESULT TxDeactivate(LONG) override { return S_OK; }
    HRESULT TxGetClientRect(LPRECT client) override;
    HRESULT TxGetViewInset(LPRECT inset) override;
    HRESULT TxGetCharFormat(const CHARFORMAT2W** format) override;
    HRESULT TxGetParaFormat(const PARAFORMAT2** format) override;
    COLORREF TxGetSysColor(int index) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
    HRESULT TxGetMaxLength(DWORD* length) override;
    HRESULT TxGetScrollBars(DWORD* bars) override;
    HRESULT TxGetPasswordChar(wchar_t* character) override;
    HRESULT TxGetAcceleratorPos(LONG* position) override;
    HRESULT TxGetExtent(SIZE* extent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMAT2W*) override { return S_OK; }
    HRESULT OnTxParaFormatChange(const PARAFORMAT2*) override { return S_OK; }
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
    HRESULT TxNotify(DWORD code, void* data) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC context) override;
    HRESULT TxGetSelectionBarWidth(LONG* width) override;

private:
    void InitCharFormat();
    void InitParaFormat();
    HWND OwningWindow() const;

    int m_nReferences = 0;
    CDuiRichEdit* m_pOwner = nullptr;
    ITextServices* m_pServices = nullptr;
    DWORD m_dwStyle = 0;
    bool m_bAutoWordSelect = false;
    bool m_bWordWrap = false;
    bool m_bAllowBeep = false;
    bool m_bRichText = false;
    bool m_bSaveSelection = false;
    bool m_bInPlaceActive = false;
    bool m_bTransparent = false;
    bool m_bTimerRequested = false;
    bool m_bCaptured = false;
    int m_nMaxLength = 0x7FFF;
    LONG m_nSelectionBarWidth = 0;
    RECT m_rcClient{0, 0, 0, 0};
    SIZE m_sizeExtent{0, 0};
    CHARFORMAT2W m_charFormat;
    PARAFORMAT2 m_paraFormat;
    LONG m_nAcceleratorPos = -1;
};

// The process's entry to the text services, looked up once; forgetting it
// lets the next rich edit look it up again. FreeRichEditLibrary answers
// nonzero when an entry was held, 0 when nothing was loaded.
PCreateTextServices LoadTextServicesEntry();
BOOL FreeRichEditLibrary();
