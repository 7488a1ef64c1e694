#pragma once
// The document of a split page: the page a panel shows when a function layout
// is docked into it, either plain or as the first tab of a tabbed page with
// an add button. The tree is built node by node, so any title or layout name
// loads as the text it is.

#include "platform/string/String.h"

class DuiXmlDocument;

// The title of a page whose layout gives none.
inline constexpr const wchar_t* kSplitPageDefaultTitle = L"分頁";

// Replaces the document's content with the split page of the layout: the
// tabbed page when `tabbed`, else the plain page. Its root is a "div".
void BuildSplitPageDocument(DuiXmlDocument& document, const CString& layoutName, const CString& pageTitle,
                            bool tabbed);
