/*
 * Lists the controls of a dialog that are in motion and widens a paint area until each visible one
 * it meets lies inside it, as far as the client area goes. A Note enters its control in the
 * dialog's list and takes it out again, holding the list weakly so that either may go first.
 */
#include "ui/toolkit/DuiSlides.h"

#include <algorithm>

#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"

void CDuiSlides::Note::Start(CControlBase& control) {
    if (m_control != nullptr) {
        return;
    }
    auto* dialog = dynamic_cast<CDlgBase*>(control.GetParentDialog(FALSE));
    if (dialog == nullptr) {
        return;
    }
    const std::shared_ptr<CDuiSlides> slides = dialog->GetSlides();
    slides->Add(&control);
    m_slides = slides;
    // A set m_control is what marks the note as started. Without a dialog it stays null, so a
    // later Start tries again.
    m_control = &control;
}

void CDuiSlides::Note::Stop() {
    if (m_control == nullptr) {
        return;
    }
    if (const std::shared_ptr<CDuiSlides> slides = m_slides.lock()) {
        slides->Remove(m_control);
    }
    m_slides.reset();
    m_control = nullptr;
}

void CDuiSlides::Add(CControlBase* control) {
    m_controls.push_back(control);
}

void CDuiSlides::Remove(CControlBase* control) {
    const auto found = std::find(m_controls.begin(), m_controls.end(), control);
    if (found != m_controls.end()) {
        m_controls.erase(found);
    }
}

bool CDuiSlides::Holds(const CControlBase* control) const {
    for (CControlBase* noted : m_controls) {
        for (CDuiObject* object = noted; object != nullptr; object = object->GetParent()) {
            if (object == control) {
                return true;
            }
        }
    }
    return false;
}

CRect CDuiSlides::PlaceInWindow(CControlBase* control) {
    CControlBase* top = control;
    while (auto* parent = dynamic_cast<CControlBase*>(top->GetParent())) {
        top = parent;
    }
    return CRect(top->GetRect());
}

CRect CDuiSlides::GrowPaintArea(const CRect& update, const CRect& client) const {
    CRect area = update;
    // Each round takes in at least one more control, or ends.
    for (std::size_t round = 0; round <= m_controls.size(); ++round) {
        // Growth can reach a control passed over earlier in the list, hence the rounds. With an
        // area spanning 0 to 10 and places at 18 to 30 and 5 to 20, the first round gives 0 to 20
        // and the second 0 to 30.
        bool grown = false;
        for (CControlBase* control : m_controls) {
            if (!control->IsControlVisible()) {
                continue;
            }
            CRect place = PlaceInWindow(control);
            if (!place.IntersectRect(&place, &client)) {
                continue;
            }
            CRect meeting;
            CRect joined;
            joined.UnionRect(&area, &place);
            // A place already inside the area leaves the union equal to it and does not count as
            // growth, which lets the rounds end.
            if (meeting.IntersectRect(&area, &place) && !::EqualRect(&joined, &area)) {
                area = joined;
                grown = true;
            }
        }
        if (!grown) {
            break;
        }
    }
    return area;
}
