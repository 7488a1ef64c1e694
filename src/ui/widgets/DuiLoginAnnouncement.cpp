/*
 * Builds a framed panel from a fixed set of named children in the constructor, then lets a layout
 * node adjust them. The constructor keeps direct pointers to the title area and the slider pane,
 * which a later title height moves together; other lookups go by name. Load hands a node with a
 * built-in name to the existing child, creates controls for the rest, and applies the node's own
 * attributes last through SetAttribute. Either pointer is null when the factory gave no control of
 * the expected type, so both are tested before use.
 */
#include "ui/widgets/DuiLoginAnnouncement.h"

#include <utility>

#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/SliderPane.h"

namespace {

DuiControlRegistration<CDuiLoginAnnouncement> g_loginAnnouncementSlot(DuiControlTable::Application);

// Same figure as the scroll-width of 12 that the constructor gives the pane, so arrow length and
// bar width agree.
constexpr int kScrollArrowLength = 12;
constexpr int kScrollTrackInset = 4;

// The built-in children a layout may restyle by name.
constexpr const wchar_t* kBuiltinNames[] = {L"rect.frame",     L"rect.bk",          L"text.title",
                                            L"line.title",     L"text.date",        L"panel.announcement",
                                            L"div.title_area", L"rect.title_color", L"line.sperate"};

CString Format(const wchar_t* format, int value) {
    CString text;
    text.Format(format, value);
    return text;
}

}  // namespace

CDuiLoginAnnouncement::CDuiLoginAnnouncement(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {
    // With the default of 29 the strip ends at 29 and the pane starts at 29, so the two meet
    // without a gap. Negative numbers in a position count back from the right or bottom edge.
    const int title = m_nTitleHeight;
    AddChild(this, L"rect", L"rect.frame", {{L"pos", L"0,0,-0,-0"}});
    AddChild(this, L"rect", L"rect.bk", {{L"pos", L"1,1,-1,-1"}});
    AddChild(this, L"rect", L"rect.title_color", {{L"pos", Format(L"0,0,-0,%d", title)}});
    m_pTitleArea = dynamic_cast<CDuiPanel*>(
        AddChild(this, L"div", L"div.title_area", {{L"pos", Format(L"1,1,-1,%d", title)}}));
    // Without a title area the two texts and the line between them have no parent, so they are
    // left out and the rest of the panel is still built.
    if (m_pTitleArea != nullptr) {
        AddChild(m_pTitleArea, L"text", L"text.title",
                 {{L"pos", L"33,0,215,-0"},
                  {L"valign", L"middle"},
                  {L"font", L"default"},
                  {L"title", L"公告訊息"},
                  {L"crtext", L"CC000000"}});
        AddChild(m_pTitleArea, L"line", L"line.title", {{L"pos", L"215,8,216,-8"}, {L"color", L"596166"}});
        AddChild(m_pTitleArea, L"text", L"text.date",
                 {{L"pos", L"224,0,-0,-0"},
                  {L"valign", L"middle"},
                  {L"font", L"default"},
                  {L"title", L"日期"},
                  {L"crtext", L"CC000000"}});
    }
    // 28 to 29 is the last row of a strip of the default height.
    AddChild(this, L"line", L"line.sperate",
             {{L"pos", L"0,28,-0,29"}, {L"color", L"596166"}, {L"direction", L"horizontal"}});
    m_pSliderPane = dynamic_cast<CSliderPane*>(AddChild(this, L"slider_pane", L"panel.announcement",
                                                        {{L"pos", Format(L"1,%d,-1,-1", title)},
                                                         {L"scroll", L"1"},
                                                         {L"direction", L"vertical"},
                                                         {L"fit-item-size", L"1"},
                                                         {L"response", L"1"},
                                                         {L"template-xml", L"sliderpane_announcemect"},
                                                         {L"img-scroll", L"skin:IDB_SCROLL_V_LIGHT"},
                                                         {L"arrow-up", L"skin:IDB_SCROLL_ARROW_UP_LIGHT"},
                                                         {L"arrow-down", L"skin:IDB_SCROLL_ARROW_DOWN_LIGHT"},
                                                         {L"scroll-width", L"12"}}));
    if (m_pSliderPane != nullptr) {
        m_pSliderPane->SetScrollArrowSize(kScrollArrowLength);
        // Asked for only after AddChild has applied the scroll attributes; the bar may still be
        // null.
        if (CDuiScrollVertical* bar = m_pSliderPane->GetVScrollBar()) {
            bar->SetTrackInset(kScrollTrackInset);
        }
    }
}

CDuiLoginAnnouncement::~CDuiLoginAnnouncement() = default;

// Sets the name first, then the attributes in list order, and only then appends the control, so
// the parent receives it configured. If the factory returns nothing for the tag, nothing is added
// and the result is null, which stays null through the constructor's dynamic_cast.
CControlBase* CDuiLoginAnnouncement::AddChild(
    CControlBase* parent, const wchar_t* tag, const wchar_t* name,
    std::initializer_list<std::pair<const wchar_t*, CString>> attributes) {
    CControlBase* control = DuiSystem::CreateControlByName(tag, m_hWnd, parent);
    if (control == nullptr) {
        return nullptr;
    }
    control->SetAttribute(L"name", name, TRUE);
    for (const auto& [attribute, value] : attributes) {
        control->SetAttribute(attribute, value, TRUE);
    }
    parent->AddControl(control);
    return control;
}

BOOL CDuiLoginAnnouncement::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"announcement") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

HRESULT CDuiLoginAnnouncement::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The panel has the first say: a name it accepts never reaches the tests below. E_FAIL is
    // negative, while the 1 returned for the two own names counts as success.
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"title_height") {
        // The value is pasted unparsed into both position texts: 40 gives 1,1,-1,40 for the title
        // area and 1,40,-1,-1 for the pane, so the pane starts where the strip ends. It must be a
        // single number without commas.
        if (m_pTitleArea != nullptr) {
            m_pTitleArea->SetAttribute(L"pos", L"1,1,-1," + value, loading);
        }
        if (m_pSliderPane != nullptr) {
            m_pSliderPane->SetAttribute(L"pos", L"1," + value + L",-1,-1", loading);
        }
        m_nTitleHeight = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"title_clr") {
        // The colour text is passed on unchanged, so it follows the notation of crtext. A text
        // that is not found is skipped and the call still succeeds.
        for (const wchar_t* text : {L"text.title", L"text.date"}) {
            if (CControlBase* control = DuiSystem::FindControlByName(this, text)) {
                control->SetAttribute(L"crtext", value, loading);
            }
        }
        return 1;
    }
    return E_FAIL;
}

int CDuiLoginAnnouncement::Load(DuiXmlNode element) {
    if (!element.IsValid()) {
        return 1;
    }
    // Children go before the node's own attributes, so title_clr on the node replaces a crtext
    // that a text.title or text.date child has just set, and title_height replaces the pos of the
    // title area and the pane.
    DuiSystem::ForEachXmlChild(element, [this](DuiXmlNode child) {
        const CString name = child.Attribute(L"name").Value();
        for (const wchar_t* builtin : kBuiltinNames) {
            if (name == builtin) {
                // The return ends only this child's turn. If no control carries the built-in name,
                // the loop runs out and the node becomes a new child made from its tag.
                if (CControlBase* control = DuiSystem::FindControlByName(this, name)) {
                    control->Load(child);
                    return;
                }
            }
        }
        CControlBase* control =
            DuiSystem::CreateControlByName(CString(child.Name()).GetString(), m_hWnd, this);
        if (control != nullptr) {
            control->Load(child);
            AddControl(control);
        }
    });
    for (DuiXmlNode attribute = element.FirstAttribute(); attribute.IsValid();
         attribute = attribute.NextAttribute()) {
        SetAttribute(attribute.Name(), attribute.Value(), TRUE);
    }
    // The built-in children were made before the control had its place.
    if (!m_strPos.IsEmpty()) {
        OnPositionChange();
    }
    m_bChildrenLoaded = TRUE;
    return 1;
}
