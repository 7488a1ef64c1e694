#pragma once
// MFC's CEdit over the system edit class (platform/window/EditControl.h).
//
// Reflection: the edit offers its notifications and colour requests to its
// own object first; a derived class handles them by overriding
// OnChildNotify (EN_* codes, answer TRUE to keep them from the parent) and
// CtlColor (answer a brush to paint with, null to let the parent decide).

#include "platform/mfc/Wnd.h"
#include "platform/window/EditControl.h"

class CEdit : public CWnd {
public:
    using CWnd::Create;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL Create(DWORD style, const RECT& rect, HWND parent, UINT id);

    void GetSel(int& start, int& end) const;
    DWORD GetSel() const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    void LimitText(int limit = 0);
    void SetLimitText(UINT limit) { LimitText(static_cast<int>(limit)); }
    UINT GetLimitText() const;
    void SetPasswordChar(TCHAR mask);
    TCHAR GetPasswordChar() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
    int GetFirstVisibleLine() const;
    void LineScroll(int lines, int characters = 0);
    int LineIndex(int line = -1) const;
    int LineFromChar(int index = -1) const;
    int CharFromPos(CPoint point) const;
    CPoint PosFromChar(UINT index) const;
    BOOL CanUndo() const;
    BOOL Undo();
    void EmptyUndoBuffer();
    void Copy();
    void Cut();
    void Paste();
    void Clear();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A notification of this edit (EN_CHANGE, ...); TRUE when handled here.
    virtual BOOL OnChildNotify(UINT code);
    // The colours of this edit: set them on the DC and answer the
    // background brush, or null to leave it to the parent.
    virtual HBRUSH CtlColor(HDC dc, UINT kind);
};
