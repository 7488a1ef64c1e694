#pragma once
// The child nodes a panel's own walk reads while it loads, for the
// containers built on the panel and for the panel's sources. UI thread.

#include <functional>

#include "ui/toolkit/DuiXmlNode.h"

class CControlBase;
class CDuiPanel;

// While it lives, the panel's walk over the children of the node it loads
// hands each child node it reads (not those inside a version gate) to the
// observer before the child loads, so that a container finds what it needs
// among its children without reading them a second time.
class CDuiPanelChildNodeScope {
public:
    CDuiPanelChildNodeScope(const CDuiPanel* panel, std::function<void(DuiXmlNode)> observer);
    ~CDuiPanelChildNodeScope();
    CDuiPanelChildNodeScope(const CDuiPanelChildNodeScope&) = delete;
    CDuiPanelChildNodeScope& operator=(const CDuiPanelChildNodeScope&) = delete;

    // Hands the node to the observer of the panel's scope, if there is one.
    static void Observe(const CDuiPanel* panel, DuiXmlNode child);

private:
    const CDuiPanel* m_pPanel;
    std::function<void(DuiXmlNode)> m_observer;
    CDuiPanelChildNodeScope* m_pOuter;
};

// The panel a child is loading into and that child, from its creation until
// it joins the panel's child list (nulls when none).
struct DuiPanelLoadingChild {
    const CDuiPanel* panel = nullptr;
    const CControlBase* child = nullptr;
};
extern thread_local DuiPanelLoadingChild g_duiPanelLoadingChild;
