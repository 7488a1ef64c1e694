#pragma once
// CAIBotRichEditCtrl ("richeditctrl"): the assistant's read-only text box.
// A rich edit window hosted as a native window, in the colours of two design
// tokens ("crtext", "crback") and a font of the toolkit's font table
// ("font"), that grows to the height its text needs and tells its handlers
// so (control message 34). While its animation flag is on it blinks a "●"
// when empty, and empties itself when it holds text, every parameter-8 ticks
// of its dialog's 30 ms animation timer. It paints the rich edit's picture
// into the dialog's own surface, so the text also shows in layered dialogs,
// where child windows do not. UI thread only.

#include <memory>

#include "platform/window/TextServices.h"
#include "ui/controls/DuiNativeWnd.h"
#include "ui/toolkit/DuiFontInfo.h"

class CDuiRichEditCtrl;

class CAIBotRichEditCtrl : public CDuiNativeWnd {
public:
    static constexpr UINT kHeightChangedMessage = 34;
    // The parameter that sets the blink period in animation ticks.
    static constexpr int kBlinkPeriodParameter = 8;

    CAIBotRichEditCtrl(HWND hWnd, CDuiObject* parent);
    ~CAIBotRichEditCtrl() override;

    static LPCTSTR GetClassNameStatic() { return L"richeditctrl"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"richeditctrl"; }
    LPCTSTR GetBaseClassName() override { return L"nativewnd"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int OnInit() override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlTimer() override;

    // Replaces the whole text, in the box's format.
    void SetText(const CString& text);
    CString GetText() const;
    // The height of one line of the box's font.
    int GetLineHeight() const;
    // Sets "height" to the lines' height (one line at least) and reports it.
    void FitHeightToText(int lineCount);

    CDuiRichEditCtrl* GetRichEdit() const { return m_pRichEdit; }
    const CString& GetFontKey() const { return m_strFontKey; }
    const CString& GetTextToken() const { return m_strTextToken; }
    const CString& GetBackToken() const { return m_strBackToken; }
    const CHARFORMAT2W& GetCharFormat() const { return m_charFormat; }

private:
    void PrepareCharFormat();
    bool IsWindowAlive() const;

    CDuiRichEditCtrl* m_pRichEdit = nullptr;  // owned through the native-window host
    CString m_strFontKey = L"big-14";
    CString m_strTextToken = L"key:文字 Text/Default";
    CString m_strBackToken = L"key:背景 Background/Background_1";
    DuiFontInfo m_fontInfo;
    CHARFORMAT2W m_charFormat;
    int m_nBlinkCount = 0;
};
