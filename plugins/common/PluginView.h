#pragma once
// What both plug-ins share: the log line of every exported call, the view
// they hand to a view host (a toolkit dialog made from a small layout,
// created as a child window of the host's dialog) and the panel handler they
// give to a panel that names one of their handlers. The views show what the
// shell already holds: the view's type and parameter and the server record.
// UI thread only, except LogCall.

#include "platform/string/String.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiHandler.h"

class CWnd;

namespace plugin {

// Writes "[<plugin>] <function>" to the shell's log: at the info level, or
// at the debug level for the calls that come with every window message.
void LogCall(const wchar_t* pluginName, const char* function, bool frequent = false);
// The same with a detail after the name.
void LogCall(const wchar_t* pluginName, const char* function, const CString& detail, bool frequent = false);

// A plug-in view: the toolkit dialog of a layout, living as a child window.
class CPluginView : public CDlgBase {
public:
    CPluginView(UINT templateId, CWnd* parent);
};

// Text escaped for an XML attribute value.
CString EscapeXmlAttribute(const CString& text);
// The layout of a view of the plug-in: heading, type, parameter and the
// server record's product id and number of announcements.
CString MakeViewLayout(const CString& pluginTitle, const CString& type, const CString& param);
// Creates the view as a hidden child window of the parent; null when the
// parent has no window or the window cannot be made.
CWnd* CreateView(CWnd* parent, UINT templateId, const CString& pluginTitle, const CString& type,
                 const CString& param);

// A panel handler of a plug-in: logs the events of its panel.
class CPluginPanelHandler : public CDuiHandler {
public:
    CPluginPanelHandler(const wchar_t* pluginName, const CString& handlerName);

    void OnInit() override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;

    const CString& GetHandlerName() const { return m_strHandlerName; }

private:
    const wchar_t* m_pluginName;
    CString m_strHandlerName;
};

}  // namespace plugin
