/*
 * Builds small toolkit dialogs from a layout string made at run time, and writes log lines for
 * exported calls and panel events. CreateView asks MakeViewLayout for the XML, which combines the
 * caller's texts with the shared server record and the current theme, passing each text through
 * EscapeXmlAttribute. The layout is a snapshot: later changes to the record or theme do not alter
 * a string already made. CPluginPanelHandler stands apart from the views and shares only the log
 * with them.
 */
#include "PluginView.h"

#include <memory>

#include "core/centres/ColorCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/log/Log_File.h"
#include "platform/mfc/Dialog.h"
#include "startup/RZB.h"

namespace plugin {

namespace {

// The view's size before its host places it.
constexpr short kViewWidth = 320;
constexpr short kViewHeight = 160;

}  // namespace

void LogCall(const wchar_t* pluginName, const char* function, bool frequent) {
    // The empty detail makes the longer overload end the line right after the function name,
    // without a trailing space.
    LogCall(pluginName, function, CString(), frequent);
}

void LogCall(const wchar_t* pluginName, const char* function, const CString& detail, bool frequent) {
    CString line;
    // %hs is needed because the function name is a narrow string, as __func__ gives it, while the
    // format and plug-in name are wide.
    line.Format(L"[%s] %hs", pluginName, function);
    if (!detail.IsEmpty()) {
        line += L" ";
        line += detail;
    }
    WriteLog(line, frequent ? LogDebug : LogInfo);
}

CPluginView::CPluginView(UINT templateId, CWnd* parent) : CDlgBase(templateId, parent, 0) {}

// Works in one pass over the input, so the ampersands it adds are not escaped again: a<b&c becomes
// a&lt;b&amp;c. Single quotes stay as they are, so the result belongs between double quotes.
CString EscapeXmlAttribute(const CString& text) {
    CString escaped;
    for (int i = 0; i < text.GetLength(); ++i) {
        switch (text[i]) {
            case L'&':
                escaped += L"&amp;";
                break;
            case L'<':
                escaped += L"&lt;";
                break;
            case L'>':
                escaped += L"&gt;";
                break;
            case L'"':
                escaped += L"&quot;";
                break;
            case L'[':
                escaped += L"&#91;";
                break;  // no string substitution of outside text
            default:
                escaped += text[i];
                break;
        }
    }
    return escaped;
}

CString MakeViewLayout(const CString& pluginTitle, const CString& type, const CString& param) {
    const auto server = CSingletonManager::GetInstance<RZB::_RZB>();
    CString productLine;
    productLine.Format(L"產品 %s，公告 %d 則", server->pid.GetString(),
                       static_cast<int>(server->announcement_list.size()));
    // The view is drawn in the theme the plug-ins chose, light or dark.
    struct Colours {
        const wchar_t* back;
        const wchar_t* title;
        const wchar_t* text;
    };
    const Colours colours = GetColorCenter().m_nTheme == CColorCenter::kLightTheme
                                ? Colours{L"FFFFFF", L"FF1F1F1F", L"FF555555"}
                                : Colours{L"202830", L"FFFFFFFF", L"FFC0C8D0"};
    CString layout;
    // The arguments must keep the order of the placeholders: width, height and background, then a
    // title and colour pair for each of the four text lines. The escaped temporaries live until
    // the end of this statement, so their GetString pointers stay valid during the call.
    layout.Format(
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg name=\"plugin_view\" width=\"%d\" height=\"%d\" appwin=\"0\" resize=\"0\" crbk=\"%s\">"
        L"<body>"
        L"<text name=\"view.title\" pos=\"8,6,-8,30\" title=\"%s\" crtext=\"%s\" "
        L"fontname=\"微軟正黑體\" fontwidth=\"16\"/>"
        L"<text name=\"view.type\" pos=\"8,34,-8,56\" title=\"%s\" crtext=\"%s\" "
        L"fontname=\"微軟正黑體\" fontwidth=\"13\"/>"
        L"<text name=\"view.param\" pos=\"8,58,-8,80\" title=\"%s\" crtext=\"%s\" "
        L"fontname=\"微軟正黑體\" fontwidth=\"13\"/>"
        L"<text name=\"view.server\" pos=\"8,82,-8,104\" title=\"%s\" crtext=\"%s\" "
        L"fontname=\"微軟正黑體\" fontwidth=\"13\"/>"
        L"</body></dlg>",
        static_cast<int>(kViewWidth), static_cast<int>(kViewHeight), colours.back,
        EscapeXmlAttribute(pluginTitle).GetString(), colours.title, EscapeXmlAttribute(type).GetString(),
        colours.text, EscapeXmlAttribute(param).GetString(), colours.text,
        EscapeXmlAttribute(productLine).GetString(), colours.text);
    return layout;
}

CWnd* CreateView(CWnd* parent, UINT templateId, const CString& pluginTitle, const CString& type,
                 const CString& param) {
    if (parent == nullptr || parent->GetSafeHwnd() == nullptr) {
        return nullptr;
    }
    auto view = std::make_unique<CPluginView>(templateId, parent);
    DialogTemplate child;
    // Without WS_VISIBLE the child starts hidden, and the host decides when to show it.
    child.style = WS_CHILD | DS_ABSALIGN;
    child.cx = kViewWidth;
    child.cy = kViewHeight;
    view->InitModalIndirect(child, parent);
    view->SetXmlContent(MakeViewLayout(pluginTitle, type, param));
    view->SetModeless(TRUE);
    // On failure the unique_ptr destroys the view as the function returns.
    if (!view->Create(templateId, parent)) {
        return nullptr;
    }
    // From here the view is no longer deleted by this function; the caller gets a bare pointer.
    return view.release();
}

// The plug-in name is kept as a pointer, not copied, so it must outlive the handler; a string
// literal does. The handler name is held as a CString.
CPluginPanelHandler::CPluginPanelHandler(const wchar_t* pluginName, const CString& handlerName)
    : m_pluginName(pluginName), m_strHandlerName(handlerName) {}

void CPluginPanelHandler::OnInit() {
    LogCall(m_pluginName, "panel handler started:", m_strHandlerName);
}

LRESULT CPluginPanelHandler::OnDuiMessage(UINT controlId, const CString& controlName, UINT message,
                                          WPARAM wParam, LPARAM lParam) {
    // The base class goes first, and a non-zero result from it ends the call before anything is
    // logged.
    if (const LRESULT result = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return result;
    }
    if (message != 7) {
        CString line;
        // The casts match %d, so where WPARAM and LPARAM are wider than int the log shows only
        // their low part: a 64-bit 0x100000005 appears as 5.
        line.Format(L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                    m_strHandlerName.GetString(), static_cast<int>(controlId), controlName.GetString(),
                    static_cast<int>(message), static_cast<int>(wParam), static_cast<int>(lParam));
        WriteLog(line, LogDebug);
    }
    return 0;
}

}  // namespace plugin
