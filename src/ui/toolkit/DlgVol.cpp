/*
 * Fills the popup's buttons from the user's step values, then takes the first event of a known
 * control as the choice. InitUI does the filling; OnControlEventById copies the title, hands it to
 * the control that FindTarget reaches and closes the list. An event whose id matches no control
 * leaves the list open.
 */
#include "ui/toolkit/DlgVol.h"

#include <cstdint>
#include <memory>

#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "ui/controls/DuiButton.h"

CDlgVol::CDlgVol(const CString& targetName, const std::vector<int>& values)
    : m_strTargetName(targetName), m_vecValues(values) {}

CDlgVol::~CDlgVol() = default;

void CDlgVol::InitUI(CRect rcClient) {
    CDlgPopup::InitUI(rcClient);
    ShowStepValues();
}

void CDlgVol::ShowStepValues() {
    const std::shared_ptr<CUserSetting> setting = CSingletonManager::GetInstance<CUserSetting>();
    if (setting == nullptr) {
        return;
    }
    const std::vector<std::uint32_t>& steps = setting->m_vecSteps;
    for (size_t i = 0; i < steps.size(); ++i) {
        CString name;
        // Steps 5 and 10 put "5" on button.0 and "10" on button.1; buttons past the last step keep
        // their layout titles.
        name.Format(L"button.%d", static_cast<int>(i));
        // Only buttons take a value; other controls keep their layout title.
        auto* button = dynamic_cast<CDuiButton*>(GetControl(name));
        if (button == nullptr) {
            continue;
        }
        CString value;
        value.Format(L"%u", steps[i]);
        button->SetTitle(value);
    }
}

LRESULT CDlgVol::OnControlEventById(UINT id, UINT, WPARAM, LPARAM) {
    CControlBase* control = GetControlById(id);
    if (control == nullptr) {
        return 0;
    }
    auto* titled = dynamic_cast<CControlBaseFont*>(control);
    const CString title = titled != nullptr ? titled->GetTitle() : CString();
    if (auto* target = dynamic_cast<CControlBaseFont*>(FindTarget())) {
        target->SetTitle(title);
    }
    // Closing comes last because the object deletes itself once its window is gone. A missing
    // target does not keep the list open.
    CloseWindow();
    return 1;
}

CControlBase* CDlgVol::FindTarget() {
    auto* opener = dynamic_cast<CControlBase*>(GetParent());
    if (opener == nullptr) {
        return nullptr;
    }
    auto* container = dynamic_cast<CControlBase*>(opener->GetParent());
    if (container == nullptr) {
        return nullptr;
    }
    return container->GetControl(m_strTargetName);
}
