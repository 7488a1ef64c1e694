#pragma once
// One layout file loading into a control, for as long as it loads.
// Layouts name other layouts (a panel's "xml", a tab's "div" and "tabxml",
// a stack panel's "xml"), so a file that names itself, directly or through
// others, would load into itself without end. Each such load holds one of
// these: a file already loading on this thread (however its name is spelt)
// is refused, and so is a load nested more than kMaxDepth files deep.
// Refusals are logged; the caller leaves the file out as one that cannot
// be loaded. UI thread.

#include "platform/string/String.h"

class CDuiXmlInclude {
public:
    static constexpr int kMaxDepth = 16;

    explicit CDuiXmlInclude(const CString& name);
    ~CDuiXmlInclude();
    CDuiXmlInclude(const CDuiXmlInclude&) = delete;
    CDuiXmlInclude& operator=(const CDuiXmlInclude&) = delete;

    // Whether the file may load here.
    bool IsAllowed() const { return m_bAllowed; }

private:
    bool m_bAllowed = false;
};
