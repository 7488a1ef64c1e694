/*
 * Keeps a list of named values, shows the name of the chosen one in an edit, and opens a drop-down
 * from which another can be picked. Items come from the layout's XML, from code or from saved
 * state into m_vecItems, while m_strComboValue holds the choice by value and the title is derived
 * from it. A press or the Down key builds the list from these members, and the list answers
 * through OnControlEvent with a row to select or delete. m_pPopupList is non-null while a list is
 * open and is cleared whenever that list goes, so a test of it decides whether the list may be
 * touched.
 */
#include "ui/containers/DuiComboBox.h"

#include <string>

#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "platform/window/Input.h"
#include "ui/containers/PopupList.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiStateValue.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiComboBox> g_comboBoxSlot(DuiControlTable::Builtin);

// A missing key or a value of another type leaves the text as it was, so the item keeps the
// default its constructor gave it.
void ReadText(const rapidjson::Value& object, const char* key, CString& text) {
    const auto found = object.FindMember(key);
    if (found != object.MemberEnd() && found->value.IsString()) {
        text = StateString(found->value);
    }
}

// IsUint refuses negative, fractional and over-long numbers and then the old value stays. Opaque
// colours such as 0xFF000000 exceed the signed range but pass as unsigned.
void ReadNumber(const rapidjson::Value& object, const char* key, DWORD& number) {
    const auto found = object.FindMember(key);
    if (found != object.MemberEnd() && found->value.IsUint()) {
        number = found->value.GetUint();
    }
}

// An image value of an item or of the list images: a "skin:" name is
// resolved first; a value without "." is a resource id.
void SplitImageValue(CString image, UINT& id, CString& file) {
    if (image.Left(5) == L"skin:") {
        image = DuiSystem::Instance()->GetSkin(image);
    }
    // An empty value or a skin name that resolves to nothing leaves both outputs untouched.
    if (image.IsEmpty()) {
        return;
    }
    if (image.Find(L'.') < 0) {
        // "123" gives the id 123 and an empty file name, so that a file named earlier no longer
        // counts; text that does not start with a number gives 0.
        id = static_cast<UINT>(StrToIntW(image.GetString()));
        file.Empty();
    } else {
        file = image;
    }
}

}  // namespace

CDuiComboBox::CDuiComboBox(HWND hWnd, CDuiObject* parent) : CDuiEdit(hWnd, parent) {
    // The text normally comes from the chosen item and not from typing, so the edit starts
    // read-only.
    m_bReadOnly = TRUE;
}

CDuiComboBox::~CDuiComboBox() {
    // An open drop-down may outlive the combo box by a moment (it closes
    // itself): it must no longer report here.
    if (m_pPopupList != nullptr) {
        m_pPopupList->SetParent(nullptr);
        m_pPopupList = nullptr;
    }
}

BOOL CDuiComboBox::IsClassName(LPCTSTR className) {
    if (className == nullptr) {
        return FALSE;
    }
    const CString name(className);
    // Also answers to the names the edit answers to, so code that looks for an edit accepts a
    // combo box too.
    return name == L"combobox" || CDuiEdit::IsClassName(className);
}

HRESULT CDuiComboBox::SetImageValue(const CString& value, UINT& id, CString& file) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    CString image = value;
    if (image.Left(5) == L"skin:") {
        image = DuiSystem::Instance()->GetSkin(image);
        // SplitImageValue passes over an unknown skin name silently. The name is resolved here
        // first so that the caller gets E_FAIL and the image set before stays.
        if (image.IsEmpty()) {
            return E_FAIL;
        }
    }
    SplitImageValue(image, id, file);
    return 1;
}

HRESULT CDuiComboBox::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The edit is asked first, and any result but E_FAIL is final: a name it handles never reaches
    // the comparisons below.
    const HRESULT result = CDuiEdit::SetAttribute(name, value, loading);
    if (result != E_FAIL) {
        return result;
    }
    // ParseDuiString changes its argument in place, so it works on a copy of the constant value.
    auto parsed = [&value]() {
        CString text = value;
        ParseDuiString(text);
        return text;
    };
    auto number = [&value]() { return StrToIntW(value.GetString()); };
    if (name == L"head-image") {
        return SetImageValue(value, m_nHeadImageId, m_strHeadImage);
    }
    if (name == L"del-image") {
        return SetImageValue(value, m_nDeleteImageId, m_strDeleteImage);
    }
    if (name == L"img-scroll") {
        m_strScrollImage = parsed();
    } else if (name == L"value") {
        // Once loaded (a dialog's deferred "value"), the value also selects.
        if (m_bLoaded) {
            SetComboValue(parsed());
        } else {
            // No items exist yet at this point. The value is only kept, and Load compares it with
            // the items as it reads them.
            m_strComboValue = parsed();
        }
    } else if (name == L"xml") {
        m_strXml = parsed();
    } else if (name == L"list-height") {
        m_nListHeight = ParseLayoutNumber(value);
    } else if (name == L"list-width") {
        m_nListWidth = ParseLayoutNumber(value);
    } else if (name == L"crdesc") {
        m_clrDesc = ParseColor(value, 0xFFFFFFFF);
    } else if (name == L"crhover") {
        m_clrHover = ParseColor(value, 0xE10093D1);
    } else if (name == L"clrlist") {
        m_clrList = ParseColor(value, 0xFFFFFFFF);
    } else if (name == L"object-height") {
        m_nObjectHeight = ParseLayoutNumber(value);
    } else if (name == L"isReverse") {
        m_nReverse = number();
    } else if (name == L"item-noframe") {
        m_nItemNoFrame = number();
    } else if (name == L"save-item") {
        m_nSaveItem = number();
    } else if (name == L"popup-list-padding") {
        // A negative number here, like the initial -1, means "not set" and leaves the list's own
        // padding; 0 is a real setting. The item height below follows the same rule.
        m_nListPadding = ParseLayoutNumber(value);
    } else if (name == L"popup-list-item-height") {
        m_nListItemHeight = ParseLayoutNumber(value);
    } else {
        return E_FAIL;
    }
    return 1;
}

int CDuiComboBox::Load(DuiXmlNode element) {
    if (!element.IsValid()) {
        return FALSE;
    }
    CDuiEdit::Load(element);
    // Set between the edit's own load and the items: a "value" read during that load is only
    // stored, and one that arrives later selects an item through SetComboValue.
    m_bLoaded = true;
    DuiSystem::ForEachXmlChild(element, [this](DuiXmlNode child) {
        if (CString(child.Name()) != L"item") {
            return;
        }
        ComboListItem item;
        item.strName = child.Attribute(L"name").Value();
        item.strDesc = child.Attribute(L"desc").Value();
        item.strValue = child.Attribute(L"value").Value();
        // An item without colours gets these defaults, which differ from the black of
        // ComboListItem. The right-hand description and its colour are not read from XML and keep
        // the structure's defaults.
        item.clrText = ParseColor(child.Attribute(L"crtext").Value(), 0xFF001423).GetColor();
        item.clrDesc = ParseColor(child.Attribute(L"crdesc").Value(), 0xFFFFFFFF).GetColor();
        SplitImageValue(child.Attribute(L"image").Value(), item.nResourceID, item.strImageFile);
        m_vecItems.push_back(item);
        // An item with an empty value is not matched here, so a combo box without a value does not
        // take the name of such an item.
        if (!item.strValue.IsEmpty() && item.strValue == m_strComboValue) {
            SetTitle(item.strName);
        }
    });
    return TRUE;
}

int CDuiComboBox::AddItem(const ComboListItem& item) {
    // An open drop-down is not told: it copies the items when it opens. The index of the new item
    // is the returned count less one.
    m_vecItems.push_back(item);
    return static_cast<int>(m_vecItems.size());
}

// ---- Value and items ---------------------------------------------------------------------------

void CDuiComboBox::SetComboValue(const CString& value) {
    // The value is kept even when no item carries it. The title is then empty, and FindValueIndex
    // gives -1.
    m_strComboValue = value;
    if (m_pPopupList != nullptr) {
        m_pPopupList->SetSelectItem(value);
    }
    CString shown;
    for (const ComboListItem& item : m_vecItems) {
        if (item.strValue == value) {
            // The first item with the value wins when several share it.
            shown = item.strName;
            break;
        }
    }
    SetTitle(shown);
    UpdateControl(TRUE);
}

void CDuiComboBox::DeleteItem(int index) {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) {
        return;
    }
    // Copied before the erase, which destroys the item, because the comparison below still needs
    // it.
    const CString value = m_vecItems[static_cast<size_t>(index)].strValue;
    m_vecItems.erase(m_vecItems.begin() + index);
    if (m_pPopupList != nullptr) {
        // The same index serves both lists, since OpenPopupList adds the rows in the order of
        // m_vecItems.
        m_pPopupList->DeleteItem(index);
    }
    if (!value.IsEmpty() && value == m_strComboValue) {
        SetTitle(CString());
        UpdateControl(TRUE);
    }
}

int CDuiComboBox::FindValueIndex() const {
    for (size_t i = 0; i < m_vecItems.size(); ++i) {
        if (m_vecItems[i].strValue == m_strComboValue) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- Painting and input ------------------------------------------------------------------------

void CDuiComboBox::DrawControl(CDC& dc, CRect rcUpdate) {
    if (m_pDrawer != nullptr) {
        m_pDrawer->Draw(this, dc, rcUpdate);
        return;
    }
    CDuiEdit::DrawControl(dc, rcUpdate);
}

BOOL CDuiComboBox::OnControlKeyDown(UINT key, UINT, UINT flags) {
    // Only while the edit holds the keyboard focus (its active flag).
    if (m_bIsActive && key == VK_DOWN && flags == 0 && IsFocusControl()) {
        // Sends the message and values that OnControlEvent tests for on a press, so that key and
        // mouse open the list by one path.
        SendMessage(MSG_EDIT_MOUSE, 1, 1);
        return TRUE;
    }
    return FALSE;
}

LRESULT CDuiComboBox::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_EDIT_MOUSE && (wParam == 1 || wParam == 2) && lParam == 1) {
        // While a list is open a further press opens no second one.
        if (m_pPopupList == nullptr) {
            OpenPopupList();
        }
    } else if (message == MSG_COMBO_SELECT) {
        if (m_pPopupList != nullptr) {
            SelectRow(static_cast<int>(lParam));
        }
    } else if (message == MSG_COMBO_DELETE) {
        // Deleting is possible only when the combo box was given a delete image; otherwise the
        // request is ignored.
        if (m_pPopupList != nullptr && (m_nDeleteImageId != 0 || !m_strDeleteImage.IsEmpty())) {
            DeleteItem(static_cast<int>(lParam));
        }
    }
    // The edit gets each message after the combo box has acted on it, so that a choice passed on
    // from there finds value and title already changed.
    return CDuiEdit::OnControlEvent(id, message, wParam, lParam);
}

// ---- The drop-down -----------------------------------------------------------------------------

CRect CDuiComboBox::DropDownRect() {
    CRect rect(m_rc);
    if (auto* panel = dynamic_cast<CDuiPanel*>(GetParent())) {
        const int offsetY = panel->GetScrollOffsetY();
        const int offsetX = panel->GetScrollOffsetX();
        if (offsetY > 0 || offsetX > 0) {
            // m_rc does not include the scrolling of the panel around it. With a top of 500 and a
            // vertical offset of 120 the box appears at 380, and the list must open there.
            rect.OffsetRect(-offsetX, -offsetY);
        }
    }
    return rect;
}

void CDuiComboBox::OpenPopupList() {
    const CRect rect = DropDownRect();
    // Opening upwards, the list ends at the upper edge of the box: with a bottom of 300, an object
    // height of 30 and a list height of 200 it starts at 70 and reaches 270. Opening downwards, it
    // starts at the bottom edge.
    const int top = m_nReverse != 0 ? rect.bottom - m_nObjectHeight - m_nListHeight : rect.bottom;

    CPopupList* list = nullptr;
    if (m_pListDrawer != nullptr) {
        auto* custom = new CCustomPopupList();
        custom->SetDrawer(m_pListDrawer);
        list = custom;
    } else {
        list = new CPopupList();
    }
    if (m_nListPadding >= 0) {
        list->SetPadding(m_nListPadding);
    }
    if (m_nListItemHeight >= 0) {
        list->SetItemHeight(m_nListItemHeight);
    }
    // Stored before the window is made: if that fails, the destructor of the list clears this
    // member, and the test after the opener relies on it. Stored later, it would point to a
    // deleted list.
    m_pPopupList = list;
    list->SetParent(this);

    const DWORD back = m_clrList.GetColor();
    // The colour is held as 0xAARRGGBB, but a COLORREF has red in its lowest byte. 0xFF102030
    // therefore becomes 0x00302010, and the alpha is dropped.
    list->SetBackColor(RGB((back >> 16) & 0xFF, (back >> 8) & 0xFF, back & 0xFF));
    list->SetWidth(m_nListWidth > 0 ? m_nListWidth : rect.Width());
    list->SetHeightLimit(m_nListHeight);
    list->SetScrollImage(m_strScrollImage, FALSE);
    if (m_nHeadImageId != 0) {
        list->SetHeadImage(m_nHeadImageId, L"PNG");
    } else if (!m_strHeadImage.IsEmpty()) {
        list->SetHeadImage(m_strHeadImage);
    }
    if (m_nDeleteImageId != 0) {
        list->SetDeleteImage(m_nDeleteImageId, L"PNG");
    } else if (!m_strDeleteImage.IsEmpty()) {
        list->SetDeleteImage(m_strDeleteImage);
    }

    const CRect popupRect(rect.left, top, rect.right, rect.bottom);
    // ClosePopupList makes the same choice between dialog and control, so the list is closed by
    // whichever opened it. The two must be changed together.
    if (auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(TRUE))) {
        dialog->OpenDlgPopup(list, popupRect, MSG_COMBO_POPUP_ID, FALSE);
    } else {
        CControlBase::OpenDlgPopup(list, popupRect, MSG_COMBO_POPUP_ID, FALSE);
    }
    // A window that could not be made was deleted by the opener, and its
    // destructor already forgot it here.
    if (m_pPopupList == nullptr) {
        return;
    }

    list->SetFont(GetFontFace(), GetFontSize(), GetFontStyle());
    list->SetHoverColor(m_clrHover.GetColor());
    for (const ComboListItem& item : m_vecItems) {
        list->AddItemWithRightDesc(item.strName, item.strDesc, item.strDescRight, item.strValue,
                                   item.nResourceID, item.strImageFile, item.clrText, item.clrDesc,
                                   item.clrDescRight);
    }
    if (!m_strXml.IsEmpty()) {
        list->LoadXmlFile(m_strXml);
    }
    // Only the row follows the value: text typed into an editable combo box
    // stays as the user left it.
    list->SetSelectItem(m_strComboValue);
    ScrollToSelection();
    list->SetNoFrame(m_nItemNoFrame);
    list->ShowWindow(SW_SHOW);
}

void CDuiComboBox::ScrollToSelection() {
    CDuiScrollVertical* bar = m_pPopupList->GetScrollBar();
    if (bar == nullptr || !bar->GetVisible()) {
        return;
    }
    int sum = 4;
    for (int row = 0; row < m_pPopupList->GetItemCount(); ++row) {
        const PopupListItem& item = m_pPopupList->GetItem(row);
        sum += item.rcItem.Height();
        if (item.strValue == m_strComboValue) {
            break;
        }
    }
    CRect client;
    m_pPopupList->GetClientRect(&client);
    const int visible = client.Height();
    const int range = bar->GetScrollMaxRange();
    // Both differences must be positive: the first says that the row lies below the visible part,
    // the second keeps the division from a zero divisor.
    if (sum - visible > 0 && range - visible > 0) {
        // Scales the pixels to move up to the bar's full range. With 200 visible, a range of 500
        // and a row ending at 320 this is 120 * 500 / 300 = 200; a row ending at 500 gives 500,
        // the end of the bar.
        bar->SetScrollCurrentPos((sum - visible) * range / (range - visible));
    }
}

void CDuiComboBox::SelectRow(int row) {
    CString name;
    CString value;
    // Enter in a drop-down without a chosen row names none: nothing changes.
    if (!m_pPopupList->GetItemName(row, name) || !m_pPopupList->GetItemValue(row, value)) {
        return;
    }
    m_strComboValue = value;
    SetTitle(name);
    m_enImageState = enBSNormal;
    m_enControlState = enBSNormal;
    InvalidateRect(&m_rc, FALSE);
    // Closed last: the name and value were copied out above, and the list may be gone after this
    // call.
    ClosePopupList();
}

void CDuiComboBox::ClosePopupList() {
    if (auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(TRUE))) {
        dialog->CloseDlgPopup();
    } else {
        CControlBase::CloseDlgPopup();
    }
    m_pPopupList = nullptr;
}

void CDuiComboBox::OnPopupListDestroyed() {
    // Cleared before the handler runs, so that the handler finds no list when it asks for one.
    m_pPopupList = nullptr;
    if (m_onDropListClosed && GetParent() != nullptr && GetParent()->IsClassName(L"optcombobox")) {
        m_onDropListClosed();
    }
}

// ---- Layout state ------------------------------------------------------------------------------

void CDuiComboBox::SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    // A hidden combo box writes nothing, so the state has no member under its name.
    if (!IsControlVisible()) {
        return;
    }
    if (!value.IsObject()) {
        value.SetObject();
    }
    rapidjson::Value state(rapidjson::kObjectType);
    // The selection is stored as an index, not as a value; -1 stands for a value that no item has.
    state.AddMember("select", FindValueIndex(), allocator);
    if (m_nSaveItem != 0) {
        rapidjson::Value items(rapidjson::kArrayType);
        for (const ComboListItem& item : m_vecItems) {
            rapidjson::Value entry(rapidjson::kObjectType);
            entry.AddMember("nResourceID", item.nResourceID, allocator);
            entry.AddMember("strImageFile", StateText(item.strImageFile, allocator), allocator);
            entry.AddMember("strName", StateText(item.strName, allocator), allocator);
            entry.AddMember("strDesc", StateText(item.strDesc, allocator), allocator);
            entry.AddMember("strDescRight", StateText(item.strDescRight, allocator), allocator);
            entry.AddMember("strValue", StateText(item.strValue, allocator), allocator);
            // DWORD is an unsigned long, for which rapidjson has no number constructor of its own;
            // the cast picks the 32-bit unsigned one.
            entry.AddMember("clrText", static_cast<unsigned>(item.clrText), allocator);
            entry.AddMember("clrDesc", static_cast<unsigned>(item.clrDesc), allocator);
            entry.AddMember("clrDescRight", static_cast<unsigned>(item.clrDescRight), allocator);
            items.PushBack(entry, allocator);
        }
        state.AddMember("combo_list_item", items, allocator);
    }
    value.AddMember(StateText(m_strName, allocator), state, allocator);
}

void CDuiComboBox::LoadState(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return;
    }
    const auto found = FindStateMember(value, m_strName);
    if (found == value.MemberEnd() || !found->value.IsObject()) {
        return;
    }
    const rapidjson::Value& state = found->value;
    const auto items = state.FindMember("combo_list_item");
    if (items != state.MemberEnd() && items->value.IsArray()) {
        // A stored list replaces the items from the layout, even when it is empty. Without one
        // they stay, and "select" refers to them.
        m_vecItems.clear();
        for (const rapidjson::Value& entry : items->value.GetArray()) {
            if (!entry.IsObject()) {
                continue;
            }
            ComboListItem item;
            // ReadNumber takes a DWORD by reference, to which a UINT member cannot be bound, hence
            // the step through a local.
            DWORD resourceId = 0;
            ReadNumber(entry, "nResourceID", resourceId);
            item.nResourceID = resourceId;
            ReadText(entry, "strImageFile", item.strImageFile);
            ReadText(entry, "strName", item.strName);
            ReadText(entry, "strDesc", item.strDesc);
            ReadText(entry, "strDescRight", item.strDescRight);
            ReadText(entry, "strValue", item.strValue);
            ReadNumber(entry, "clrText", item.clrText);
            ReadNumber(entry, "clrDesc", item.clrDesc);
            ReadNumber(entry, "clrDescRight", item.clrDescRight);
            m_vecItems.push_back(item);
        }
    }
    const auto select = state.FindMember("select");
    if (select != state.MemberEnd() && select->value.IsInt()) {
        const int index = select->value.GetInt();
        // Rejects the -1 saved for "nothing selected" as well as an index beyond the items there
        // are now; the present selection then stays.
        if (index >= 0 && index < static_cast<int>(m_vecItems.size())) {
            const ComboListItem item = m_vecItems[static_cast<size_t>(index)];
            SetTitle(item.strName);
            SetComboValue(item.strValue);
            // Handlers are told of a restored choice as they are of one made by hand, with the
            // index as the last argument.
            CallDuiHandler(MSG_COMBO_SELECT, 0, index);
        }
    }
}
