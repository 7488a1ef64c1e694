/*
 * Holds a text either as a pointer shared with the layout value being applied or as a copy of its
 * own, null standing for empty.
 */
#include "ui/toolkit/DuiSharedText.h"

#include <utility>

namespace {

thread_local const std::shared_ptr<const CString>* t_applyingValue = nullptr;

}  // namespace

void CDuiSharedText::Keep(const CString& value) {
    // Compares addresses, not characters: an equal text held in another CString is copied.
    if (t_applyingValue != nullptr && t_applyingValue->get() == &value) {
        m_text = *t_applyingValue;
        return;
    }
    m_text = value.IsEmpty() ? nullptr : std::make_shared<const CString>(value);
}

void CDuiSharedText::Keep(CString&& value) {
    m_text = value.IsEmpty() ? nullptr : std::make_shared<const CString>(std::move(value));
}

const CString& CDuiSharedText::Get() const {
    static const CString empty;
    return m_text ? *m_text : empty;
}

CDuiSharedText::CApplying::CApplying(const std::shared_ptr<const CString>& value)
    : m_pPrevious(t_applyingValue) {
    t_applyingValue = &value;
}

CDuiSharedText::CApplying::~CApplying() {
    t_applyingValue = m_pPrevious;
}
