#pragma once
// CQXDlg: the shell's own dialog class on top of the toolkit's CDlgBase.
// Every XML dialog of the shell that is neither a region dialog nor the
// AI-bot launcher is one; the main window, the login dialog and the region
// dialogs derive from it. It adds the application's window messages, panel
// handlers supplied by the plug-ins, the application icon, the drag cursors
// of the navigation buttons and the opening of a window when such a button
// is dropped. UI thread only.

#include <array>
#include <functional>

#include "ui/toolkit/DlgBase.h"

class CControlBase;
class CDuiHandler;

// The application's window messages that every dialog of the shell takes.
enum QXDlgMessage : UINT {
    WM_TP_QUERY_CALLBACK_RESPONSE = 1307,  // heap CString* / heap std::string*
    WM_FOCUS_HOSTED_WINDOW = 1314,         // a window handle hosted by a view host
    WM_SHOW_MESSAGE = 1353,                // heap CString* (may be null)
    WM_QUERY_RZB_SERVER = 1367,            // bool* / SServerAddressRecord*
    WM_QUERY_KELTO_SERVER = 1379,          // bool* / SServerAddressRecord*
};

// The server a TCP manager is connected to, as messages 1367 and 1379 copy it.
struct SServerAddressRecord {
    CString host;
    int port = 0;
    int secondPort = 0;
};

class CQXDlg : public CDlgBase {
public:
    // Where panel handlers come from: the quote plug-in first, then the trade
    // plug-in when it is loaded. The plug-in host adds one source per loaded
    // plug-in, in that order; a source answers null for a name it does not
    // know.
    using PanelHandlerSource = std::function<CDuiHandler*(CControlBase* panel, const CString& handlerName)>;
    // The plug-ins' window-message entries that messages outside the shell's
    // own table are offered to, in order (the trade plug-in's window
    // procedure, then the quote plug-in's dialog maker); nonzero = taken.
    using MessageSource = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

    static void AddPanelHandlerSource(PanelHandlerSource source);
    static void AddMessageSource(MessageSource source);
    // The plug-ins are unloaded: no source is asked any more.
    static void ClearPluginSources();

    // The number of drag cursors: one per navigation name, two names share one.
    static constexpr std::size_t kDragCursorCount = 23;

    CQXDlg(UINT templateId, CWnd* parent = nullptr, int activate = 1);
    ~CQXDlg() override;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void CreatePanelHandler(CControlBase* panel, const CString& handlerName) override;
    void OnEndDragControl() override;
    LRESULT OnMinimize() override;

    // The drag cursor of a navigation button's title; null for a title that
    // has none (or whose cursor resource is missing). The cursors are loaded
    // when first asked for and shared by every dialog for the rest of the
    // process.
    HCURSOR GetDragCursor(const CString& title) const;
    HICON GetApplicationIcon() const { return m_hAppIcon; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnInitDialog() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;

private:
    // The steps of a drop outside every page: the window the button stands for.
    void OpenDroppedView();

    // Message 1314: the control focus to the view host of the window.
    void FocusViewHostOf(HWND hwnd);
    LRESULT OnQueryCallbackResponse(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowMessage(WPARAM wParam);

    HICON m_hAppIcon = nullptr;
};
