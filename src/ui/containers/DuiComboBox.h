#pragma once
// CDuiComboBox ("combobox"): an edit that shows the name of the selected item
// of its own item list and opens a drop-down list (CPopupList) under itself
// when pressed or on the Down key. The drop-down reports a chosen row (16) or
// a delete request (17) back; a choice becomes the value and reaches the
// handlers as control message 16. The selection, and optionally the items,
// live in the layout state. UI thread only.

#include <functional>
#include <vector>

#include "core/color/Color.h"
#include "ui/controls/DuiEdit.h"

class CPopupList;
class IPopupListDrawer;

struct ComboListItem {
    UINT nResourceID = 0;
    CString strImageFile;
    CString strName;
    CString strDesc;
    CString strDescRight;
    CString strValue;
    DWORD clrText = 0xFF000000;
    DWORD clrDesc = 0xFF000000;
    DWORD clrDescRight = 0xFF000000;
};

// Paints a combo box in place of the edit's own painting; set and kept alive
// by the code that hosts the combo box.
class IDuiComboDrawer {
public:
    virtual ~IDuiComboDrawer() = default;
    virtual void Draw(CControlBase* control, CDC& dc, CRect rc) = 0;
};

// The message the combo box reports a choice with, and the drop-down's
// popup message id.
constexpr UINT MSG_COMBO_SELECT = 16;
constexpr UINT MSG_COMBO_DELETE = 17;
constexpr UINT MSG_COMBO_POPUP_ID = 1030;

class CDuiComboBox : public CDuiEdit {
public:
    CDuiComboBox(HWND hWnd, CDuiObject* parent);
    ~CDuiComboBox() override;

    static LPCTSTR GetClassNameStatic() { return L"combobox"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"combobox"; }
    LPCTSTR GetBaseClassName() override { return L"edit"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    using CDuiEdit::Load;
    int Load(DuiXmlNode element) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override;
    void LoadState(const rapidjson::Value& value) override;

    void SetComboValue(const CString& value);
    void DeleteItem(int index);
    int FindValueIndex() const;
    // Appends an item (code-built lists); the count.
    int AddItem(const ComboListItem& item);

    const CString& GetComboValue() const { return m_strComboValue; }
    const std::vector<ComboListItem>& GetItems() const { return m_vecItems; }
    CPopupList* GetPopupList() const { return m_pPopupList; }
    void SetDrawer(IDuiComboDrawer* drawer) { m_pDrawer = drawer; }
    void SetListDrawer(IPopupListDrawer* drawer) { m_pListDrawer = drawer; }
    // Called by the drop-down while it is destroyed: it no longer exists.
    void OnPopupListDestroyed();
    // Told after the drop-down went away (the option combo box turns its
    // arrow back).
    void SetDropListClosedHandler(std::function<void()> handler) { m_onDropListClosed = std::move(handler); }

private:
    HRESULT SetImageValue(const CString& value, UINT& id, CString& file);
    void OpenPopupList();
    CRect DropDownRect();
    void ScrollToSelection();
    void SelectRow(int row);
    void ClosePopupList();

    UINT m_nHeadImageId = 0;
    UINT m_nDeleteImageId = 0;
    CString m_strHeadImage;
    CString m_strDeleteImage;
    int m_nListHeight = 0;
    int m_nListWidth = 0;
    CString m_strScrollImage = L"skin:IDB_SCROLL_V_NORMAL";
    CString m_strXml;
    CPopupList* m_pPopupList = nullptr;  // the open drop-down; it deletes itself
    std::vector<ComboListItem> m_vecItems;
    CString m_strComboValue;
    CColor m_clrDesc{static_cast<DWORD>(0xFFFFFFFF)};
    CColor m_clrHover{static_cast<DWORD>(0xE10093D1)};
    CColor m_clrList{static_cast<DWORD>(0xFFFFFFFF)};
    int m_nObjectHeight = 0;
    int m_nReverse = 0;
    int m_nItemNoFrame = 0;
    int m_nSaveItem = 0;
    int m_nListPadding = -1;
    int m_nListItemHeight = -1;
    IDuiComboDrawer* m_pDrawer = nullptr;       // not owned
    IPopupListDrawer* m_pListDrawer = nullptr;  // not owned
    std::function<void()> m_onDropListClosed;
    bool m_bLoaded = false;
};
