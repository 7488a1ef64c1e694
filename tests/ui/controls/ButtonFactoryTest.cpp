// Every button tag is registered with the control factory by its class.

#include <gtest/gtest.h>

#include <memory>

#include "support/ControlTestDoubles.h"
#include "ui/controls/BkClrTxtButton.h"
#include "ui/controls/DuiButton.h"
#include "ui/controls/HashTagButton.h"
#include "ui/controls/HideButton.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/LinkButton.h"
#include "ui/controls/TextButton.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// True when the tag yields a T that also reports the tag as its class name. The unique_ptr deletes
// the control on return; a null control fails the cast, so GetClassName is not reached.
template <typename T>
bool Creates(const wchar_t* tag, testsupport::TestDialog& dialog) {
    std::unique_ptr<CControlBase> control(DuiSystem::CreateControlByName(tag, nullptr, &dialog));
    return dynamic_cast<T*>(control.get()) != nullptr && CString(control->GetClassName()) == tag;
}

TEST(ButtonFactoryTest, EachTagBuildsItsButton) {
    // The test doubles take the "button" slot; the real button takes it back here.
    ASSERT_TRUE(DuiClaimControlSlot(DuiControlTable::Builtin, &CDuiButton::GetClassNameStatic,
                                    &DuiCreateByName<CDuiButton>));
    // Release follows each change of the slot, here before the first control is created.
    DuiSystem::Release();
    testsupport::TestDialog dialog;
    // These are EXPECT checks, so a failing tag does not stop the test before the slot is handed
    // back below.
    EXPECT_TRUE(Creates<CDuiButton>(L"button", dialog));
    EXPECT_TRUE(Creates<CImageButton>(L"imgbtn", dialog));
    EXPECT_TRUE(Creates<CTextButton>(L"textbtn", dialog));
    EXPECT_TRUE(Creates<CBkClrTxtButton>(L"txtbkbtn", dialog));
    EXPECT_TRUE(Creates<CHashTagButton>(L"tagbtn", dialog));
    EXPECT_TRUE(Creates<CLinkButton>(L"linkbtn", dialog));
    EXPECT_TRUE(Creates<CHideButton>(L"hidebtn", dialog));
    // Puts the test double back, so that later tests in the same process find it under "button"
    // again.
    DuiClaimControlSlot(DuiControlTable::Builtin, &testsupport::TestButton::GetClassNameStatic,
                        &DuiCreateByName<testsupport::TestButton>);
    DuiSystem::Release();
}

}  // namespace
