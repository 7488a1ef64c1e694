#pragma once
// Event handlers: the objects through which application logic receives the
// events of a dialog, a panel or a control. A handler is attached to its
// object with CDuiObject::SetDuiHandler; control events arrive in
// OnDuiMessage, named toolkit timers in OnTimer and OnDelayTimer. UI thread
// only.

#include <functional>
#include <map>

#include <rapidjson/document.h>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

class CControlBase;
class CDuiObject;
class IDuiDialog;

// Base of the handlers: an optional message window that the handler owns.
class CMessageHandler {
public:
    CMessageHandler() = default;
    virtual ~CMessageHandler();
    CMessageHandler(const CMessageHandler&) = delete;
    CMessageHandler& operator=(const CMessageHandler&) = delete;

    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND m_hMessageWnd = nullptr;  // destroyed with the handler
};

class CDuiHandler : public CMessageHandler {
public:
    CDuiHandler() = default;
    ~CDuiHandler() override = default;

    // A modal message box on the layout "dlg_msgbox": the text (placed by
    // `pos`, `valign` and `align` when given), the caption, the button row
    // and icon of a message-box type; the end code, or 0 when the box could
    // not be made.
    static int DuiMessageBox(CDuiObject* parent, const CString& text, const CString& caption, UINT type,
                             int width = 0, int height = 0, const CString& pos = CString(),
                             const CString& valign = CString(), const CString& align = CString());

    virtual void SetName(const CString& name) { m_strName = name; }
    virtual void OnNotifyStrings(const CString&, const CString&) {}
    virtual void OnNotify(int) {}
    virtual void SetTag(const CString& tag) { m_strTag = tag; }
    // Runs once the handler is attached and its object's layout loaded.
    virtual void OnInit() {}
    virtual void OnEvent() {}
    virtual BOOL CheckState() { return TRUE; }
    // A control event: the id and name are those of the control that raised it.
    virtual LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                                 LPARAM lParam);
    virtual void OnTimer(UINT timerId, const CString& timerName);
    virtual void OnNotifyPair(int, int) {}
    virtual void OnNotifyString(const CString&) {}
    virtual void OnNotifyString2(const CString&) {}
    virtual void OnNotify2(int) {}
    virtual void OnNotifyString3(const CString&) {}
    virtual void SaveState(rapidjson::Value&, rapidjson::Document::AllocatorType&) {}
    virtual void LoadState(const rapidjson::Value&) {}
    virtual void OnNotifyStrings2(const CString&, const CString&) {}
    virtual void OnCloseCheck() {}
    virtual void OnNotify3(int) {}
    virtual void OnNotify4(int) {}
    virtual void OnEvent2() {}
    virtual void OnEvent3() {}
    virtual void OnEvent4() {}
    virtual void OnNotify5(int) {}
    // The announcement window hands the text and link of an announcement to
    // the handler of its panel.
    virtual void OnSetContent(const CString&, const CString&) {}
    // Fills (-1, -1, -1, -1): no default placement.
    virtual RECT* GetDefaultRect(RECT* rect);
    // The toolkit timer `timerId` fired: when a one-shot callback is stored
    // under that id, kills the timer, then runs and forgets the callback; an
    // unknown id does nothing and leaves the timer running.
    virtual void OnDelayTimer(UINT timerId);
    // The split page of a panel calls this on its split-tab handler (with 5).
    virtual void OnPanelNotify(int) {}

    // The control with that name seen from the handler's object; null when
    // none.
    CControlBase* FindControl(const CString& name);
    // The dialog of the control with that id, found through popups; null when
    // the control or its dialog is missing.
    IDuiDialog* GetControlDialog(UINT controlId);

    void SetDelayCallback(UINT timerId, std::function<void()> callback);
    bool HasDelayCallback(UINT timerId) const { return m_delayCallbacks.count(timerId) != 0; }

    void SetDuiObject(CDuiObject* object) { m_pDuiObject = object; }
    CDuiObject* GetDuiObject() const { return m_pDuiObject; }
    const CString& GetName() const { return m_strName; }
    const CString& GetTag() const { return m_strTag; }
    void SetCreateParam(const CString& param) { m_strCreateParam = param; }
    const CString& GetCreateParam() const { return m_strCreateParam; }
    // The two flags a panel handler carries, set by the dialog that made it:
    // whether its panel lies outside the main window, and the dialog's
    // "combine-dialog" value.
    void SetOutsideMainDialog(BOOL outside) { m_bOutsideMainDialog = outside; }
    BOOL IsOutsideMainDialog() const { return m_bOutsideMainDialog; }
    void SetCombineDialog(BYTE combine) { m_bCombineDialog = combine; }
    BYTE GetCombineDialog() const { return m_bCombineDialog; }

protected:
    CDuiObject* m_pDuiObject = nullptr;  // not owned
    CString m_strName;
    CString m_strTag;
    std::map<UINT, std::function<void()>> m_delayCallbacks;
    CString m_strCreateParam;
    BOOL m_bOutsideMainDialog = FALSE;
    BYTE m_bCombineDialog = 0;
};
