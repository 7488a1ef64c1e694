#include "ControlTestDoubles.h"

#include "ui/controls/DuiButton.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace testsupport {

namespace {
// The constructor of this static object does the registering, so a program that links this code
// needs no call for it.
DuiControlRegistration<TestButton> g_buttonSlot(DuiControlTable::Builtin);
}  // namespace

ToolkitButtonSlot::ToolkitButtonSlot() {
    DuiClaimControlSlot(DuiControlTable::Builtin, &CDuiButton::GetClassNameStatic,
                        &DuiCreateByName<CDuiButton>);
}

ToolkitButtonSlot::~ToolkitButtonSlot() {
    DuiClaimControlSlot(DuiControlTable::Builtin, &TestButton::GetClassNameStatic,
                        &DuiCreateByName<TestButton>);
}

void RouteChildEvent(std::vector<CControlBase*>& controls, UINT childId, UINT message, WPARAM wParam,
                     LPARAM lParam) {
    for (CControlBase* control : controls) {
        // Only direct children are compared, the first match takes the event, and an unknown id is
        // dropped. The list is not touched after the call, so the control may change it.
        if (static_cast<UINT>(control->GetID()) == childId) {
            control->OnControlEvent(childId, message, wParam, lParam);
            return;
        }
    }
}

TestDialog::~TestDialog() {
    // The dialog owns its top-level controls and deletes the last made first.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        delete *it;
    }
}

LRESULT TestDialog::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    RouteChildEvent(m_controls, childId, message, wParam, lParam);
    return 0;
}

int TestDialog::OnControlUpdate(int left, int top, int right, int bottom, BOOL, CControlBase*) {
    repaints.emplace_back(left, top, right, bottom);
    return 1;
}

void LoadChildControls(CControlBase* parent, DuiXmlNode element, HWND hwnd) {
    for (DuiXmlNode node = element.FirstChild(); node.IsValid(); node = node.NextSibling()) {
        CControlBase* control = DuiSystem::CreateControlByName(node.Name(), hwnd, parent);
        // An element the factory makes nothing for is left out together with its children.
        if (control == nullptr) {
            continue;
        }
        control->Load(node);
        parent->AddControl(control);
        if (dynamic_cast<CDuiPanel*>(control) == nullptr) {  // a panel loads its own children
            LoadChildControls(control, node, hwnd);
        }
    }
}

int TestDialog::LoadLayout(const wchar_t* xml) {
    DuiXmlDocument document;
    document.LoadText(xml);
    DuiXmlNode root = document.Child(L"layout");
    int count = 0;
    for (DuiXmlNode node = root.FirstChild(); node.IsValid(); node = node.NextSibling()) {
        CControlBase* control = DuiSystem::CreateControlByName(node.Name(), nullptr, this);
        if (control == nullptr) {
            continue;
        }
        control->Load(node);
        m_controls.push_back(control);
        if (dynamic_cast<CDuiPanel*>(control) == nullptr) {
            LoadChildControls(control, node, nullptr);
        }
        ++count;
    }
    // The controls were made without a window and get the dialog's only now. Those of an earlier
    // LoadLayout are still in the list and are given it again.
    for (CControlBase* control : m_controls) {
        control->SetHWND(m_hwnd);
    }
    return count;
}

CControlBase* TestDialog::Find(const CString& name) {
    // Looks at a control's own name, then inside it, before going on to the next one, so of two
    // equal names the first in that order wins.
    for (CControlBase* control : m_controls) {
        if (control->GetName() == name) {
            return control;
        }
        if (CControlBase* found = control->GetControl(name)) {
            return found;
        }
    }
    return nullptr;
}

LRESULT TestPanel::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    // A copy, so a handler that adds or removes children does not disturb the list being walked.
    std::vector<CControlBase*> children = GetControls();
    RouteChildEvent(children, childId, message, wParam, lParam);
    return 0;
}

int TestPanel::OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase*) {
    // The request climbs with this panel named as the child, in place of the control that asked;
    // without a parent the answer is 0.
    return m_pParent != nullptr ? m_pParent->OnControlUpdate(left, top, right, bottom, update, this) : 0;
}

}  // namespace testsupport
