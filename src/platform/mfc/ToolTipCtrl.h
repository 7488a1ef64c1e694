#pragma once
// MFC's CToolTipCtrl over the tooltip control (platform/window/CommCtrl.h).

#include "platform/mfc/Wnd.h"
#include "platform/window/CommCtrl.h"

class CToolTipCtrl : public CWnd {
public:
    using CWnd::Create;
    // A topmost tool window owned by `parent`, hidden until a tip shows.
    virtual BOOL Create(CWnd* parent, DWORD style = 0);

    void Activate(BOOL activate);
    // A tool: the rectangle (client coordinates of `window`) with its text;
    // without a rectangle, the whole window.
    BOOL AddTool(CWnd* window, LPCTSTR text, LPCRECT rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* window, UINT_PTR id = 0);
    void UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR id = 0);
    void SetToolRect(CWnd* window, UINT_PTR id, LPCRECT rect);
    // Passes a mouse message of a tool's window to the tooltip.
    void RelayEvent(LPMSG msg);
    int SetMaxTipWidth(int width);
    int GetMaxTipWidth() const;
    void SetDelayTime(UINT delay);
    void SetDelayTime(DWORD which, int delay);
    int GetToolCount() const;
    void Pop();
};
