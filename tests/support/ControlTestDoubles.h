#pragma once
// Small stand-ins for the dialog and the panel that hold controls in tests:
// the dialog double answers "dlg", implements IDuiDialog over a real window
// and records focus, tooltips, repaint requests and the reserved endings; a
// control tree is built from an XML layout through the control factory
// ("div" makes the real panel, which loads its own children).

#include <string>
#include <vector>

#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace testsupport {

struct RecordedEvent {
    UINT id;
    std::wstring name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A handler that records every control event.
class RecordingHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT id, const CString& name, UINT message, WPARAM wParam, LPARAM lParam) override {
        events.push_back(RecordedEvent{id, std::wstring(name.GetString()), message, wParam, lParam});
        return 0;
    }
    std::vector<UINT> Messages() const {
        std::vector<UINT> list;
        for (const auto& e : events) {
            list.push_back(e.message);
        }
        return list;
    }
    std::vector<RecordedEvent> events;
};

// Control events go back to the reporting control, as a dialog and a panel do.
void RouteChildEvent(std::vector<CControlBase*>& controls, UINT childId, UINT message,
                     WPARAM wParam, LPARAM lParam);

class TestDialog : public CDuiObject, public IDuiDialog {
public:
    explicit TestDialog(HWND hwnd = nullptr) : m_hwnd(hwnd) {}
    ~TestDialog() override;

    BOOL IsClassName(LPCTSTR name) override { return CString(name) == L"dlg"; }
    LPCTSTR GetClassName() override { return L"dlg"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;

    HWND GetDialogHWND() override { return m_hwnd; }
    CControlBase* GetFocusControl() override { return focus; }
    void SetFocusControl(CControlBase* control) override { focus = control; }
    void ShowTooltip(CControlBase* control, const CString& text, const CRect& rect, BOOL, int width) override {
        tooltips.push_back({control->GetID(), std::wstring(text.GetString()), rect, width});
    }
    void ClearTooltip() override { tooltipOwner = 0; }
    void SetTooltipOwnerId(int id) override { tooltipOwner = id; }
    int GetTooltipOwnerId() override { return tooltipOwner; }
    void DoOK() override { endings.push_back(L"ok"); }
    void DoCancel() override { endings.push_back(L"cancel"); }
    void DoYes() override { endings.push_back(L"yes"); }
    void DoNo() override { endings.push_back(L"no"); }
    void TestMainThread() override {}

    // Builds the controls of the layout's root element children with the
    // control factory; returns how many top-level controls were made.
    int LoadLayout(const wchar_t* xml);
    CControlBase* Find(const CString& name);
    std::vector<CControlBase*>& Controls() { return m_controls; }

    struct Tip {
        int id;
        std::wstring text;
        CRect rect;
        int width;
    };
    CControlBase* focus = nullptr;
    int tooltipOwner = 0;
    std::vector<Tip> tooltips;
    std::vector<std::wstring> endings;
    std::vector<CRect> repaints;

private:
    HWND m_hwnd;
    std::vector<CControlBase*> m_controls;
};

// A dialog-less stand-in for a panel: a container that routes its
// children's events back to them and carries whatever host interface a test
// gives it. Not registered with the factory ("div" makes the real panel);
// tests build it in code where a control needs a host other than a panel.
class TestPanel : public CControlBase, public IDuiHostCarrier {
public:
    TestPanel(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"div"; }
    BOOL IsClassName(LPCTSTR name) override { return CString(name) == L"div" || CControlBase::IsClassName(name); }
    LPCTSTR GetClassName() override { return L"div"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    IDuiHostWnd* GetHostInterface() override { return host; }
    IDuiHostWnd* host = nullptr;
};

// A button stand-in, registered for "button":
// takes mouse moves over it, reports a press (1) and, when released
// inside, a click (2).
class TestButton : public CControlBaseFont {
public:
    TestButton(HWND hwnd, CDuiObject* parent) : CControlBaseFont(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"button"; }
    LPCTSTR GetClassName() override { return L"button"; }
    // Takes the move while the mouse is over it (it would show its hover look).
    BOOL OnControlMouseMove(UINT, CPoint point) override { return PtInRect(point); }
    BOOL OnControlLButtonDown(UINT, CPoint) override {
        SendMessage(MSG_BUTTON_DOWN, 0, 0);
        return TRUE;
    }
    BOOL OnControlLButtonUp(UINT, CPoint point) override {
        if (PtInRect(point)) {
            SendMessage(MSG_BUTTON_UP, 0, 0);
        }
        return TRUE;
    }
};

// While it lives, toolkit objects made after it build the toolkit's own push
// button for "button"; the stand-in takes the slot back when it goes.
class ToolkitButtonSlot {
public:
    ToolkitButtonSlot();
    ~ToolkitButtonSlot();
    ToolkitButtonSlot(const ToolkitButtonSlot&) = delete;
    ToolkitButtonSlot& operator=(const ToolkitButtonSlot&) = delete;
};

// Loads an element's children as child controls of `parent` (recursively).
void LoadChildControls(CControlBase* parent, DuiXmlNode element, HWND hwnd);

}  // namespace testsupport
