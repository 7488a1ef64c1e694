#pragma once
// A dialog made from a layout text, created modeless and shown, as the
// window tests open theirs.

#include <gtest/gtest.h>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/string/String.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace testsupport {

// The dialog of the layout (with its XML declaration), known to the
// toolkit, shown and painted once every pending message has run.
inline CDlgBase* ShowDialogOfLayout(const CString& layout, platform::HeadlessDisplay& display) {
    auto* dialog = new CDlgBase(102, nullptr, 1);
    dialog->SetXmlContent(layout);
    dialog->SetModeless(TRUE);
    DuiSystem::AddDuiDialog(dialog);
    EXPECT_TRUE(dialog->Create(102));
    dialog->ShowWindow(SW_SHOW);
    display.RunUntilIdle();
    return dialog;
}

}  // namespace testsupport
