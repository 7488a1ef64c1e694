// CDuiPanel layout state: the panel's layout file, its children's states
// and its handler's state under the panel's name. Names and strings are in
// the ANSI code page, as the whole state document is.

#include <optional>
#include <string>

#include "platform/string/Encoding.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiStateValue.h"

void CDuiPanel::SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    if (!IsControlVisible()) {
        return;
    }
    if (!value.IsObject()) {
        value.SetObject();
    }
    rapidjson::Value state(rapidjson::kObjectType);
    state.AddMember("xml", StateText(m_strXmlFile, allocator), allocator);
    for (CControlBase* child : m_vecControl) {
        child->SaveState(state, allocator);
    }
    if (m_pDuiHandler != nullptr) {
        rapidjson::Value handler;
        m_pDuiHandler->SaveState(handler, allocator);
        if (handler.IsObject()) {
            state.AddMember("handler", handler, allocator);
        }
    }
    value.AddMember(StateText(m_strName, allocator), state, allocator);
}

void CDuiPanel::LoadState(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return;
    }
    const auto found = FindStateMember(value, m_strName);
    if (found == value.MemberEnd() || !found->value.IsObject()) {
        return;
    }
    const rapidjson::Value& state = found->value;
    // Each child finds its own member: by a table made once, not one by one
    // (a single child's lookup needs none).
    std::optional<DuiStateLookup> lookup;
    if (m_vecControl.size() > 1) {
        lookup.emplace(state);
    }
    for (CControlBase* child : m_vecControl) {
        child->LoadState(state);
    }
    if (m_pDuiHandler != nullptr) {
        const auto handler = state.FindMember("handler");
        if (handler != state.MemberEnd() && handler->value.IsObject()) {
            m_pDuiHandler->LoadState(handler->value);
        }
    }
}
