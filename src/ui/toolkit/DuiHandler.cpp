/*
 * Gives event handlers their base behaviour: event methods that do nothing until overridden,
 * lookups that start from the handler's object, and callbacks kept by timer id. SetDelayCallback
 * only stores a callback and starts no timer; when the timer fires, OnDelayTimer stops it, removes
 * the entry and runs the callback.
 */
#include "ui/toolkit/DuiHandler.h"

#include "platform/window/Window.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

CMessageHandler::~CMessageHandler() {
    if (m_hMessageWnd != nullptr) {
        DestroyWindow(m_hMessageWnd);
        m_hMessageWnd = nullptr;
    }
}

LRESULT CMessageHandler::OnMessage(UINT, WPARAM, LPARAM) { return 0; }

LRESULT CDuiHandler::OnDuiMessage(UINT, const CString&, UINT, WPARAM, LPARAM) { return 0; }

void CDuiHandler::OnTimer(UINT, const CString&) {}

void CDuiHandler::OnDelayTimer(UINT timerId) {
    auto it = m_delayCallbacks.find(timerId);
    if (it == m_delayCallbacks.end()) {
        return;
    }
    // Once only, even when the timer was periodic. The entry leaves the map
    // before the callback runs, so a callback may store a new one under the
    // same id.
    DuiSystem::RemoveDuiTimer(timerId);
    // The local keeps the function alive while it runs, after its map entry is gone.
    std::function<void()> callback = std::move(it->second);
    m_delayCallbacks.erase(it);
    // An empty std::function would throw when called.
    if (callback) {
        callback();
    }
}

RECT* CDuiHandler::GetDefaultRect(RECT* rect) {
    *rect = RECT{-1, -1, -1, -1};
    return rect;
}

CControlBase* CDuiHandler::FindControl(const CString& name) {
    return DuiSystem::FindControlByName(m_pDuiObject, name);
}

IDuiDialog* CDuiHandler::GetControlDialog(UINT controlId) {
    CControlBase* control = DuiSystem::FindControlById(m_pDuiObject, controlId);
    return control != nullptr ? control->GetParentDialog(TRUE) : nullptr;
}

void CDuiHandler::SetDelayCallback(UINT timerId, std::function<void()> callback) {
    // A callback already stored under the id is replaced, so each id holds one at a time.
    m_delayCallbacks[timerId] = std::move(callback);
}

int CDuiHandler::DuiMessageBox(CDuiObject* parent, const CString& text, const CString& caption, UINT type,
                               int width, int height, const CString& pos, const CString& valign,
                               const CString& align) {
    return CDlgBase::DuiMessageBoxAt(parent, text, caption, type, width, height, pos, valign, align);
}
