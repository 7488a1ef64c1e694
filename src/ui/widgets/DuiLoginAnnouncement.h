#pragma once
// CDuiLoginAnnouncement ("announcement"): the announcement list of the login
// window. A framed panel with a title strip ("公告訊息" and "日期") over a
// vertical slider pane, "panel.announcement", whose items the login window
// fills from the item template "sliderpane_announcemect". A layout may
// restyle the built-in children by naming them, and add children of its
// own. UI thread only.

#include "ui/toolkit/DuiPanel.h"

class CSliderPane;

class CDuiLoginAnnouncement : public CDuiPanel {
public:
    CDuiLoginAnnouncement(HWND hWnd, CDuiObject* parent);
    ~CDuiLoginAnnouncement() override;

    static LPCTSTR GetClassNameStatic() { return L"announcement"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"announcement"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    // The panel's attributes, then "title_height" and "title_clr"; any other
    // name fails.
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    // The node's children (named built-in children load the node themselves),
    // then the node's own attributes.
    int Load(DuiXmlNode element) override;

    int GetTitleHeight() const { return m_nTitleHeight; }
    CDuiPanel* GetTitleArea() const { return m_pTitleArea; }
    CSliderPane* GetSliderPane() const { return m_pSliderPane; }

    static constexpr int kDefaultTitleHeight = 29;

private:
    // A child of the given tag with its attributes, appended to the parent.
    CControlBase* AddChild(CControlBase* parent, const wchar_t* tag, const wchar_t* name,
                           std::initializer_list<std::pair<const wchar_t*, CString>> attributes);

    int m_nTitleHeight = kDefaultTitleHeight;
    CDuiPanel* m_pTitleArea = nullptr;     // a child
    CSliderPane* m_pSliderPane = nullptr;  // a child
};
