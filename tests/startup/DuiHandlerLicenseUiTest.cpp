// The risk-disclosure agreement and the billboard on their real layouts of
// the main package, run modal on the headless display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/centres/SingletonManager.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "startup/DuiHandlerBillborad.h"
#include "startup/DuiHandlerLicense.h"
#include "startup/RZB.h"
#include "support/DialogTestKit.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/DuiText.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiShownText.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::DialogUiTest;
using testsupport::RoutedDialog;

// Each test hands a new handler to Run, which shows the layout, blocks in DoModal and returns the
// dialog's result. The script runs inside that loop, sends the handler button or text messages
// directly and moves the clock to make its timers due. What it sees goes into locals of the test,
// which are checked once Run has returned. The statement reaches the agreement through a
// singleton, so a test sets it before Run.
class StartupDialogUiTest : public DialogUiTest {
protected:
    void TearDown() override {
        // The singleton outlives the fixture, so a statement left here would reach the next test,
        // and the test for leaving needs it empty to see the layout's own text.
        CSingletonManager::GetInstance<RZB::_RZB>()->disclaimer_content.Empty();
        DialogUiTest::TearDown();
    }

    // Runs the layout modal with the handler; `script` runs inside the
    // modal loop once the dialog is up and painted. The dialog's result.
    int Run(const CString& layout, CDuiHandler* handler, std::function<void(RoutedDialog&)> script) {
        // Capturing by reference holds because DoModal below does not return until the dialog has
        // ended, so layout and script outlive their use.
        onInit = [&](RoutedDialog& dialog) {
            if (dialog.GetName() == layout) {
                dialog.PostAction([&dialog, &script] {
                    platform::HeadlessDisplay::Current()->Capture(dialog.GetSafeHwnd());
                    script(dialog);
                });
            }
        };
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(layout, nullptr, CString(), TRUE);
        if (dialog == nullptr) {
            ADD_FAILURE() << "no layout";
            // The handler is not registered yet at this point, so nobody else would delete it.
            delete handler;
            return -1;
        }
        handler->SetDuiObject(dialog);
        DuiSystem::RegisterDuiHandler(dialog, handler, CString(), FALSE);
        m_observer = new TimerObserver;
        DuiSystem::AddDuiHandler(m_observer);
        const int result = static_cast<int>(dialog->DoModal());
        DuiSystem::RemoveDuiHandler(m_observer);  // deletes it
        m_observer = nullptr;
        DuiSystem::RemoveDuiDialog(dialog);
        // The handler is deleted here, so a test must not touch its pointer after Run.
        DuiSystem::RemoveDuiHandler(handler);
        return result;
    }

    // Lets the toolkit timers due in that time fire; next runs right after
    // the named timer's handlers have seen it.
    void After(RoutedDialog&, int milliseconds, const wchar_t* timerName, std::function<void()> next) {
        // Name and step are in place before the clock moves, because the move is what makes the
        // timer due.
        m_observer->timerName = timerName;
        m_observer->next = std::move(next);
        Clock().Advance(static_cast<std::uint64_t>(milliseconds));
    }

    // Registered after the handler under test, so it sees each timer last.
    struct TimerObserver : CDuiHandler {
        CString timerName;
        std::function<void()> next;
        void OnTimer(UINT, const CString& name) override {
            if (next && name == timerName) {
                // The step is moved out and the member cleared before the call, because the step
                // may call After again and store its successor there. Clearing afterwards would
                // drop that successor.
                auto step = std::move(next);
                next = nullptr;
                step();
            }
        }
    };
    // Set only while Run has the dialog up; After uses it unchecked, so it can be called only from
    // a script.
    TimerObserver* m_observer = nullptr;

    static bool AcceptEnabled(RoutedDialog& dialog) {
        CControlBase* accept = dialog.GetControl(L"license.ok");
        return accept != nullptr && !accept->GetDisable();
    }

    std::string Notes() const {
        std::ifstream in(m_folder.Native("USER/UPDATE/UpdateNote.ini"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(StartupDialogUiTest, ShortStatementIsAcceptedAtOnceAndTheTimeIsRecorded) {
    CSingletonManager::GetInstance<RZB::_RZB>()->disclaimer_content = L"短聲明";
    auto* handler = new CDuiHandlerLicense;
    // Both flags start at the opposite of what is expected, so a script that never ran cannot
    // pass.
    bool enabledAtStart = true;
    bool enabledAfterTick = false;
    std::wstring note;

    const int result = Run(L"dlg_license", handler, [&](RoutedDialog& dialog) {
        enabledAtStart = AcceptEnabled(dialog);
        if (auto* text = dynamic_cast<CDuiText*>(dialog.GetControl(L"license.note"))) {
            note = text->GetTitle().GetString();
        }
        After(dialog, 600, L"CDuiHandlerLicense", [&] {
            enabledAfterTick = AcceptEnabled(dialog);
            handler->OnDuiMessage(0, L"license.ok", MSG_BUTTON_UP, 0, 0);
            if (!enabledAfterTick) {
                dialog.DoNo();  // so a failure ends the run
            }
        });
    });

    EXPECT_EQ(result, 1);
    EXPECT_EQ(note, L"短聲明");
    EXPECT_FALSE(enabledAtStart);
    EXPECT_TRUE(enabledAfterTick);
    EXPECT_NE(Notes().find("licenseCheck=20"), std::string::npos) << Notes();
}

TEST_F(StartupDialogUiTest, LongStatementIsAcceptedOnlyOnceScrolledToItsEnd) {
    CString statement;
    for (int i = 1; i <= 80; ++i) {
        CString line;
        line.Format(L"第%d條 投資人應審慎評估自身財務狀況與風險承受能力。\n", i);
        statement += line;
    }
    CSingletonManager::GetInstance<RZB::_RZB>()->disclaimer_content = statement;
    auto* handler = new CDuiHandlerLicense;
    int range = 0;
    int page = 0;
    bool enabledUnread = true;
    bool enabledPartWay = true;
    bool enabledAtEnd = false;

    const int result = Run(L"dlg_license", handler, [&](RoutedDialog& dialog) {
        auto* note = dynamic_cast<CDuiText*>(dialog.GetControl(L"license.note"));
        CDuiScrollVertical* bar = note ? note->GetScrollBar() : nullptr;
        // Without a bar the dialog is closed at once; page then stays 0 and the assertion after
        // the run fails.
        if (bar == nullptr) {
            dialog.DoNo();
            return;
        }
        range = bar->GetScrollMaxRange();
        page = bar->GetScrollPageRange();
        After(dialog, 600, L"CDuiHandlerLicense", [&, bar] {
            enabledUnread = AcceptEnabled(dialog);
            // The user scrolls down a few rows, as with the arrow button.
            bar->ScrollRows(3);
            // The observer holds one step at a time, so the next wait is set up from inside the
            // step before it; two calls in a row could overwrite each other.
            After(dialog, 500, L"CDuiHandlerLicense", [&, bar] {
                enabledPartWay = AcceptEnabled(dialog);
                // ... and on to the end of the statement.
                while (bar->ScrollRows(10)) {
                }
                After(dialog, 500, L"CDuiHandlerLicense", [&] {
                    enabledAtEnd = AcceptEnabled(dialog);
                    handler->OnDuiMessage(0, L"license.ok", MSG_BUTTON_UP, 0, 0);
                    if (!enabledAtEnd) {
                        dialog.DoNo();
                    }
                });
            });
        });
    });

    // The statement is several pages long: the check divides by a real page.
    ASSERT_GT(page, 0);
    // Integer division: a page of 100 with a range of 99 would give 0, so the range has to cover
    // at least one full page.
    EXPECT_GE(range / page, 1) << "range " << range << ", page " << page;
    EXPECT_FALSE(enabledUnread);
    EXPECT_FALSE(enabledPartWay);
    EXPECT_TRUE(enabledAtEnd);
    EXPECT_EQ(result, 1);
    EXPECT_NE(Notes().find("licenseCheck=20"), std::string::npos) << Notes();
}

TEST_F(StartupDialogUiTest, AHugeStatementIsShownCutToWhatTheNoteCanLayOut) {
    CString statement;
    for (int i = 1; i <= 20000; ++i) {
        CString line;
        line.Format(L"第%d條\n", i);
        statement += line;
    }
    CSingletonManager::GetInstance<RZB::_RZB>()->disclaimer_content = statement;
    std::wstring note;
    Run(L"dlg_license", new CDuiHandlerLicense, [&](RoutedDialog& dialog) {
        if (auto* text = dynamic_cast<CDuiText*>(dialog.GetControl(L"license.note"))) {
            note = text->GetTitle().GetString();
        }
        dialog.DoNo();
    });
    ASSERT_FALSE(note.empty());
    // The one extra character is the ellipsis that is put after the cut.
    EXPECT_LE(note.size(), static_cast<std::size_t>(kMaxShownTextLength) + 1);
    // Breaks stand between lines, so three shown lines would hold two of them; the line limit, not
    // the length limit, decides here.
    EXPECT_EQ(std::count(note.begin(), note.end(), L'\n'), kMaxShownTextLines - 1);
    EXPECT_EQ(note.back(), L'\u2026');
    // Searching backwards from position 0 can only match at the very start, so this proves that
    // the beginning is kept.
    EXPECT_EQ(note.rfind(L"第1條\n第2條\n", 0), 0u);
}

TEST_F(StartupDialogUiTest, LeavingTheAgreementAsksFirstAndRecordsNothing) {
    auto* handler = new CDuiHandlerLicense;
    // The first question is cancelled and the dialog stays; the second is confirmed and it closes.
    boxReplies = {DUI_DIALOG_CANCEL, DUI_DIALOG_OK};
    bool stillOpen = false;
    std::wstring layoutText;

    const int result = Run(L"dlg_license", handler, [&](RoutedDialog& dialog) {
        if (auto* text = dynamic_cast<CDuiText*>(dialog.GetControl(L"license.note"))) {
            layoutText = text->GetTitle().GetString();
        }
        handler->OnDuiMessage(0, L"license.exit", MSG_BUTTON_UP, 0, 0);
        stillOpen = dialog.GetSafeHwnd() != nullptr;
        handler->OnDuiMessage(0, L"license.exit", MSG_BUTTON_UP, 0, 0);
    });

    EXPECT_EQ(result, DUI_DIALOG_NO);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"確認是否要離開程式");
    // Without a statement from the server the layout's own text stands.
    EXPECT_FALSE(layoutText.empty());
    EXPECT_EQ(Notes().find("licenseCheck"), std::string::npos);
}

TEST_F(StartupDialogUiTest, BillboardKeepsLinesAndClosesASecondAfterTheEnd) {
    auto* handler = new CDuiHandlerBillborad;
    std::wstring first;
    std::wstring last;
    bool openAfterHalf = false;

    const int result = Run(L"dlg_billborad", handler, [&](RoutedDialog& dialog) {
        // A null text adds no line; nine more push the opening line out.
        handler->OnDuiMessage(0, L"AddPatchNode", 0, 0, 0);
        for (int i = 1; i <= 8; ++i) {
            // The text travels as a pointer cast to a message parameter, in the place where the
            // call above passes 0.
            handler->OnDuiMessage(0, L"AddPatchNode", 0,
                                  reinterpret_cast<WPARAM>(new CString(std::to_wstring(i).c_str())), 0);
        }
        auto title = [&](const wchar_t* name) {
            auto* text = dynamic_cast<CDuiText*>(dialog.GetControl(name));
            return text ? std::wstring(text->GetTitle().GetString()) : std::wstring();
        };
        // Read before the end is announced: eight texts leave 1 in the first of the eight lines,
        // and the closing line would push it out.
        first = title(L"PatchNote.Line1");
        handler->OnDuiMessage(0, L"EndPatchNode", 0, 0, 0);
        handler->OnDuiMessage(0, L"EndPatchNode", 0, 0, 0);
        last = title(L"PatchNote.Line8");
        // Half a second on, the window is still there.
        Clock().Advance(500);
        // Posted, so that the modal loop first gets to handle whatever the half second made due.
        // The further 600 ms bring the total to 1100 ms, past the second.
        dialog.PostAction([&] {
            openAfterHalf = dialog.GetSafeHwnd() != nullptr;
            Clock().Advance(600);
        });
    });

    EXPECT_EQ(result, 1);
    // substr throws when the text is shorter than the offset, hence the fatal check; the first 20
    // characters are the time stamp.
    ASSERT_GE(first.size(), 20u);
    EXPECT_EQ(first.substr(20), L"1");
    ASSERT_GE(last.size(), 20u);
    EXPECT_EQ(last.substr(20), L"結束");
    EXPECT_TRUE(openAfterHalf);
}

}  // namespace
