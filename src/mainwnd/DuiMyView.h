#pragma once
// CDuiMyView ("myview"): the host of a plug-in view. When its page is loaded
// it asks the plug-ins for a native window of its "type" with its "param"
// and hosts what they give inside the page. Every host and its window are
// kept in two process-wide lists, entry i of one matching entry i of the
// other, through which the shell forwards broadcasts to every plug-in view
// and moves the focus to a view (message 1314). UI thread only.

#include <functional>
#include <vector>

#include "ui/controls/DuiNativeWnd.h"

class CWnd;

class CDuiMyView : public CDuiNativeWnd {
public:
    // Where views come from: the quote plug-in first, then the trade plug-in
    // when it is loaded; a source answers null for a type it does not know.
    using ViewSource = std::function<CWnd*(CWnd* parent, const CString& type, const CString& param)>;
    static void AddViewSource(ViewSource source);
    static void ClearViewSources();

    // The hosted windows and their hosts, in the order the hosts started.
    static const std::vector<CWnd*>& GetHostedWindows();
    static const std::vector<CDuiMyView*>& GetViewHosts();
    // The host of a hosted window, or null.
    static CDuiMyView* FindHostOfWindow(HWND hwnd);

    CDuiMyView(HWND hWnd, CDuiObject* parent);
    ~CDuiMyView() override;

    static LPCTSTR GetClassNameStatic() { return L"myview"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"myview"; }
    LPCTSTR GetBaseClassName() override { return CDuiNativeWnd::GetClassNameStatic(); }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int OnInit() override;
    void OnDragStart() override;
    void OnDragEnd() override;

    const CString& GetType() const { return m_strType; }
    const CString& GetParam() const { return m_strParam; }

private:
    CString m_strType;
    CString m_strParam;
    CString m_strUserDelete;
};
