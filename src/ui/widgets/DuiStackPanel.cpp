/*
 * Stacks visible children along one axis by writing a position text into each, which the base
 * panel then turns into rectangles. Loading, a position change and a change of visibility all go
 * through StackItems to the virtual LayoutItems and place the children afterwards; the texts must
 * be written before that placing, or the children land where the previous layout put them. Lengths
 * depend on the panel's own rectangle, so that has to be current first.
 */
#include "ui/widgets/DuiStackPanel.h"

#include <algorithm>
#include <cstdint>

#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

DuiControlRegistration<CDuiStackPanel> g_stackPanelSlot(DuiControlTable::Application);

bool IsScrollBar(CControlBase* child) {
    return child->GetID() == 1 || child->GetID() == 2;
}

}  // namespace

CDuiStackPanel::CDuiStackPanel(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {}

BOOL CDuiStackPanel::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"stack_panel") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

HRESULT CDuiStackPanel::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    // Only E_FAIL from the base lets the names below be tried. An unknown direction value also
    // gives E_FAIL and leaves the direction as it was.
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"direction") {
        if (value == L"vertical") {
            m_nDirection = 0;
        } else if (value == L"horizontal") {
            m_nDirection = 1;
        } else {
            return E_FAIL;
        }
        return LoadingResult(loading);
    }
    if (name == L"space") {
        m_nSpace = ParseLayoutNumber(value);
        return LoadingResult(loading);
    }
    if (name == L"last-fill") {
        m_bLastFill = ParseBoolValue(value);
        return LoadingResult(loading);
    }
    if (name == L"fit-item-size") {
        m_bFitItemSize = ParseBoolValue(value);
        return LoadingResult(loading);
    }
    return E_FAIL;
}

HRESULT CDuiStackPanel::SetXmlFile(const CString& name, BOOL loading) {
    if (name.IsEmpty()) {
        return E_FAIL;
    }
    // The include object lives until the function returns, so it spans the nested Load as well.
    const CDuiXmlInclude include(name);
    DuiXmlDocument document;
    // The file name is kept only once the file has loaded. A refused or failed load changes
    // nothing here and still returns the normal result; only an empty name gives E_FAIL.
    if (include.IsAllowed() && DuiSystem::Instance()->LoadXmlFile(document, name)) {
        m_strXmlFile = name;
        const DuiXmlNode root = document.Child(L"stack_panel");
        if (root.IsValid()) {
            Load(root);
        }
    }
    return LoadingResult(loading);
}

void CDuiStackPanel::LoadChildren(const CRect& rect, DuiXmlNode node) {
    // The children must exist before they can be stacked. The base version of OnPositionChange is
    // called because this class's own would stack them a second time.
    CDuiPanel::LoadChildren(rect, node);
    StackItems();
    CDuiPanel::OnPositionChange();
}

void CDuiStackPanel::OnPositionChange() {
    // The panel's own place first, so that lengths in percent follow it.
    SetPosStr(m_strPos, FALSE);
    StackItems();
    CDuiPanel::OnPositionChange();
}

void CDuiStackPanel::SetWindowVisible(BOOL visible) {
    CDuiPanel::SetWindowVisible(visible);
    // Children stack only while they show: coming to show or going, the
    // panel lays them out again where it stands (a container may have
    // placed it anywhere). Shown again as it was (a grid shows its cell
    // controls at every paint), nothing changed: placing the children
    // again would ask a repaint from inside that paint.
    if ((IsControlVisible() != FALSE) == m_bLaidOutShown) {
        return;
    }
    StackItems();
    PlaceChildren();
}

bool CDuiStackPanel::IsStackedChild(CControlBase* child) {
    // Hidden children take no room, so the ones after them close up.
    return child != nullptr && !IsScrollBar(child) && child->IsControlVisible();
}

void CDuiStackPanel::StackItems() {
    // Noted here and not in LayoutItems, so that it also holds for classes that override
    // LayoutItems. A direct call of LayoutItems leaves the flag alone.
    m_bLaidOutShown = IsControlVisible() != FALSE;
    LayoutItems();
}

void CDuiStackPanel::LayoutItems() {
    int visibleCount = 0;
    for (CControlBase* child : m_vecControl) {
        if (IsStackedChild(child)) {
            ++visibleCount;
        }
    }
    const bool horizontal = m_nDirection == 1;
    const int panelLength = horizontal ? m_rc.right - m_rc.left : m_rc.bottom - m_rc.top;
    // Sizes are held within the bounds of a position; their sums over any
    // number of children are too.
    const int fitLength =
        visibleCount == 0
            ? 0
            : ClampPosCoordinate((std::int64_t{panelLength} - std::int64_t{m_nSpace} * visibleCount) /
                                 visibleCount);
    int offset = 0;
    const size_t count = m_vecControl.size();
    for (size_t i = 0; i < count; ++i) {
        CControlBase* child = m_vecControl[i];
        if (!IsStackedChild(child)) {
            continue;
        }
        // The child spans the whole cross extent.
        if (horizontal ? child->GetPercentHeight() != 0 : child->GetPercentWidth() != 0) {
            child->SetAttribute(horizontal ? L"height" : L"width", L"0", FALSE);
        }
        CString pos;
        // The test is on the last place in the whole child list, not the last visible child. With
        // lengths 40 and 50 and a space of 5, a filling third child gets "0,100,-0,-0" in a
        // column, and the content length stays 100.
        if (m_bLastFill && i == count - 1) {
            pos.Format(horizontal ? L"%d,0,-0,-0" : L"0,%d,-0,-0", offset);
        } else {
            int length = 0;
            if (m_bFitItemSize) {
                if (horizontal ? child->GetPercentWidth() != 0 : child->GetPercentHeight() != 0) {
                    child->SetAttribute(horizontal ? L"width" : L"height", L"0", FALSE);
                }
                // A gap is reckoned for every child, the last included: 300 for three children
                // with a space of 6 gives (300 - 18) / 3 = 94, at 0, 100 and 200. The division
                // drops any remainder.
                length = fitLength;
            } else {
                length = horizontal ? child->GetPercentWidth() : child->GetPercentHeight();
            }
            pos.Format(horizontal ? L"%d,0,%d,-0" : L"0,%d,-0,%d", offset, offset + length);
            offset = ClampPosCoordinate(std::int64_t{offset} + length + m_nSpace);
        }
        child->SetPosText(pos);
    }
    m_nContentLength = offset;
    // The virtual size is never below the panel's own length: in a panel of 200, content of 148
    // gives 200 and content of 350 gives 350.
    if (m_nWheelScroll != 0) {
        if (horizontal) {
            m_nVirtualWidth = std::max(panelLength, m_nContentLength);
        } else {
            m_nVirtualHeight = std::max(panelLength, m_nContentLength);
        }
    }
}
