#include "ui/toolkit/DuiObject.h"

#include "ui/toolkit/DuiHandler.h"

#include <memory>

#include "platform/gdi/Rect.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiSharedText.h"

namespace {

// Ids of objects that their layout does not number; UI thread only.
int g_nextObjectId = 1000;

}  // namespace

CDuiObject::CDuiObject() : m_uID(g_nextObjectId++) {}

CDuiObject::~CDuiObject() = default;

BOOL CDuiObject::IsClassName(LPCTSTR) {
    return FALSE;
}

LRESULT CDuiObject::OnMessage(UINT, UINT, WPARAM, LPARAM) {
    return 0;
}

int CDuiObject::OnControlUpdate(int, int, int, int, BOOL, CControlBase*) {
    return 0;
}

HRESULT CDuiObject::SetAttribute(const CString& name, const CString& value, BOOL) {
    if (name == L"id") {
        m_uID = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"name") {
        m_strName = value;
        return 1;
    }
    return E_FAIL;
}

int CDuiObject::Load(DuiXmlNode element) {
    // "pos" goes last so that it sees "width", "height" and the other
    // attributes of the element, whatever their order in the file.
    CString pos;
    for (DuiXmlNode attribute = element.FirstAttribute(); attribute.IsValid();
         attribute = attribute.NextAttribute()) {
        const CString name = attribute.Name();
        if (name == L"pos") {
            pos = attribute.Value();
            continue;
        }
        // The value as the layout holds it: a control that keeps it as
        // given shares it with the other controls given it.
        const std::shared_ptr<const CString> value = attribute.SharedValue();
        const CDuiSharedText::CApplying applying(value);
        SetAttribute(name, *value, TRUE);
    }
    if (!pos.IsEmpty()) {
        SetAttribute(L"pos", pos, TRUE);
    }
    OnInit();
    return 1;
}

void CDuiObject::SetRect(int left, int top, int right, int bottom) {
    StoreRect(RECT{left, top, right, bottom});
}

void CDuiObject::StoreRect(const RECT& rect) {
    const RECT previous = m_rcStored;
    m_rcStored = rect;
    if (!::EqualRect(&previous, &rect)) {
        OnRectStored(previous);
    }
}

void CDuiObject::OnRectStored(const RECT&) {}

void CDuiObject::SetLayoutRect(int left, int top, int right, int bottom) {
    m_rcLayout = RECT{left, top, right, bottom};
}

BOOL CDuiObject::IsThisObject(int id, const CString& name) const {
    if (id == 0 || name.IsEmpty()) {
        return FALSE;
    }
    return id == m_uID || name == m_strName;
}

int CDuiObject::SetDuiHandler(CDuiHandler* handler) {
    if (handler == nullptr) {
        return 0;
    }
    m_pDuiHandler = handler;
    handler->SetDuiObject(this);
    return 1;
}
