// The split page of a panel that takes a dropped function button.

#include "ui/toolkit/DuiPanel.h"

BOOL CDuiPanel::LoadSplitPage(const CString&, const CString&) {
    // No split page is built yet: the panel keeps its content.
    return FALSE;
}
