#pragma once
// CFunctionTabCtrl ("functabctrl"): a tab control whose tabs hold function
// views. A tab's view (an XML layout such as "view_main_order") is built
// when its tab is entered and torn down when it is left, the state of the
// view's handler kept as JSON text in between; three special views (the
// main-order view and the two trade queries) are built once and stay.
// AddNewTab turns a tab into another view from a fixed tab template. Every
// view's dialog gets the behaviour-analysis key of the view's name as its
// creation parameter before the view's handlers are made. UI thread only.

#include <string>
#include <vector>

#include "ui/containers/DuiTabCtrl.h"

struct FunctionTabInfo {
    std::wstring strXml;   // the tab node, or the template of AddNewTab
    CString strViewName;   // "xml" of the node's first "div" child
    std::string strState;  // the view handler's state as JSON text
};

// The application messages posted to the main window when the main-order
// view is entered and when it is left (or built hidden).
inline constexpr UINT kMainOrderViewEntered = 1238;
inline constexpr UINT kMainOrderViewLeft = 1239;

class CFunctionTabCtrl : public CDuiTabCtrl {
public:
    CFunctionTabCtrl(HWND hWnd, CDuiObject* parent);
    ~CFunctionTabCtrl() override = default;

    static LPCTSTR GetClassNameStatic() { return L"functabctrl"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"functabctrl"; }
    LPCTSTR GetBaseClassName() override { return L"tabctrl"; }
    void DeleteItem(int index) override;
    int SelectItem(int index) override;
    int AddNewTab(const CString& xmlName, int index) override;

    // Gives a tab the image of the value and its frame width as width.
    void SetTabImage(TabItemInfo& item, const CString& imageValue);

    int GetFunctionTabCount() const { return static_cast<int>(m_vecFunctionTab.size()); }
    const FunctionTabInfo& GetFunctionTab(int index) const {
        return m_vecFunctionTab.at(static_cast<size_t>(index));
    }

    // The template of AddNewTab, with its XML declaration.
    static std::wstring BuildTabTemplate(const CString& title, const CString& xmlName);

protected:
    int LoadNode(DuiXmlNode element, BOOL panelPass) override;
    // A tab's panel starts empty and hidden; a strip tab takes its custom
    // width; the node's text goes with the view's record.
    void FillTabPanel(CControlBase* panel, DuiXmlNode node, const CString& div) override;
    void InsertStripTab(int id, const CString& name, const CString& title, const CString& action,
                        int stripIndex, CControlBase* panel, int outlink, int customWidth) override;
    void KeepTabNode(int index, DuiXmlNode node) override;

private:
    bool HasFunctionTab(int index) const { return index >= 0 && index < GetFunctionTabCount(); }
    static bool IsTradeQuery(const CString& view);
    // Builds the tab's view into its panel; with the key, the panel's dialog
    // gets the view's behaviour-analysis key first.
    void BuildView(int index, bool withBehaviorKey);
    void SaveViewState(int index);
    void RestoreViewState(int index);
    // A fresh empty panel in place of the tab's panel.
    void ReplacePanel(int index, const CString& name, bool scroll);
    void SetDialogCreateParam(CControlBase* panel, const CString& viewName);
    void PostToMainWindow(UINT message);

    std::vector<FunctionTabInfo> m_vecFunctionTab;
};
