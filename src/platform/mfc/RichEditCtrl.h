#pragma once
// MFC's CRichEditCtrl over the rich edit class
// (platform/window/RichEditControl.h). A derived class handles the rich
// edit's own notifications (EN_REQUESTRESIZE, ...) by overriding
// OnChildNotify (TRUE keeps them from the parent).

#include "platform/mfc/Wnd.h"
#include "platform/window/RichEditControl.h"

class CRichEditCtrl : public CWnd {
public:
    using CWnd::Create;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetSel(long start, long end);
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    BOOL SetSelectionCharFormat(CHARFORMAT2W& format);
    BOOL SetDefaultCharFormat(CHARFORMAT2W& format);
    COLORREF SetBackgroundColor(BOOL systemColour, COLORREF colour);
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD mask);
    int GetLineCount() const;
    void HideSelection(BOOL hide, BOOL permanent);
    long GetTextLength() const;
    void RequestResize();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnChildNotify(const NMHDR& header);
};
