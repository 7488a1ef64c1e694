#pragma once
// CDuiSearchBox_LineBreak ("search_box_linebreak"): the chat input. A search
// box whose edit is a multi-line scrolling edit, whose search button sends,
// and which grows upwards line by line while the user types (Ctrl+Enter
// breaks a line, Enter sends). A counter counts a two-byte character of the
// ANSI code page (a Chinese character) as 1 and a one-byte character as 0.5;
// over the limit the box turns to its error look and sending is disabled.
// Hovering the counter or the error button shows a small hint window. The
// sent text reaches the handlers as control message 29. UI thread only.

#include "ui/widgets/DuiSearchBox.h"

class CDlgBase;

class CDuiSearchBox_LineBreak : public CDuiSearchBox {
public:
    CDuiSearchBox_LineBreak(HWND hWnd, CDuiObject* parent);
    ~CDuiSearchBox_LineBreak() override;

    static LPCTSTR GetClassNameStatic() { return L"search_box_linebreak"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"search_box_linebreak"; }
    LPCTSTR GetBaseClassName() override { return L"search_box"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int Load(DuiXmlNode element) override;
    int OnInit() override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SubmitSearch() override;

    virtual void OnErrorHintMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnCountHintMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnHoverMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void UpdateCharCount();
    void SetErrorState(BOOL over);
    void SetOutlineState(int state);

    // The counter's text for a count text: the count format with its one
    // placeholder ("%s") replaced literally; nothing else in the format is
    // interpreted.
    static CString ApplyCountFormat(const CString& format, const CString& countText);
    // Count of a text: two-byte characters as 1, one-byte ones as 0.5,
    // spaces and line breaks not counted; the byte count in `bytes`.
    static float CountCharacters(const CString& text, int& bytes);

    BOOL IsError() const { return m_bError; }
    int GetOutlineState() const { return m_nOutlineState; }
    CControlBase* GetCounter() const { return m_pCounter; }
    CControlBase* GetErrorButton() const { return m_pErrorButton; }
    CDlgBase* GetErrorHint() const { return m_pErrorHint; }
    CDlgBase* GetCountHint() const { return m_pCountHint; }
    const CString& GetErrorHintXml() const { return m_strErrorHintXml; }
    int GetHeightLimit() const { return m_nHeightLimit; }
    void SetSendEnabled(BOOL enabled) { m_bSendEnabled = enabled; }

protected:
    CControlBase* FindPart(const CString& name) override;

private:
    bool IsScrollEdit() const;
    void Grow();
    void InsertLineBreak();
    void LayOutParts();
    void KeepEditFocus();
    void ShowCounterText(const CString& countText);
    void OpenHint(CDlgBase*& hint, HWND& hintWindow, const CString& xml, CControlBase* anchor);
    static void CloseHint(CDlgBase*& hint, HWND& hintWindow);
    static CString BuildHintXml(const wchar_t* name, const wchar_t* width, const wchar_t* title);

    CString m_strInitialPos;
    int m_nInitialTop = 0;
    int m_nEditHeight = 0;
    BOOL m_bError = FALSE;
    BOOL m_bCtrlHeld = FALSE;
    int m_nOutlineState = 0;
    CString m_strErrorHintXml;
    CDlgBase* m_pErrorHint = nullptr;  // deletes itself when it closes
    HWND m_hErrorHint = nullptr;
    CString m_strCountHintXml;
    CDlgBase* m_pCountHint = nullptr;
    HWND m_hCountHint = nullptr;
    CControlBase* m_pCounter = nullptr;  // layout children, owned by the child list
    UINT m_uCounterId = 0;
    CControlBase* m_pErrorButton = nullptr;
    UINT m_uErrorButtonId = 0;
    int m_nLineHeight = 0;
    int m_nHeightLimit = 0;
    CString m_strCountFormat;
    int m_nCountLimit = 0;
    BOOL m_bSendEnabled = TRUE;
};
