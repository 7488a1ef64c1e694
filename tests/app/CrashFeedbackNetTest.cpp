// The crash feedback dialog's handler on a headless dialog of a feedback
// layout: the texts it fills, the character count, and the posts to the
// simulator's exception server.

#include "app/CrashFeedback.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "support/DialogTestKit.h"
#include "support/HeadlessTest.h"
#include "support/JsonFields.h"
#include "support/SimProcess.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using testsupport::Str;

// The edit for the description starts with tabstop="1", so the IsTabStop() check in the first test
// passes only if the flag was cleared after the layout was loaded.
const char* kLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg name="win_crash_feedback" title="feedback" width="520" height="420">
  <body>
    <text name="crash.feedback.edit.tex1" pos="10,10,-10,70"/>
    <text name="crash.feedback.edit.tex2" pos="10,70,-10,110"/>
    <edit name="crash.feedback.edit.feedback" pos="10,110,-10,220" tabstop="1"/>
    <text name="crash.feedback.edit.wordcount" pos="-80,220,-10,240"/>
    <edit name="crash.feedback.edit.name" pos="10,250,-10,275"/>
    <edit name="crash.feedback.edit.phone" pos="10,280,-10,305"/>
    <edit name="crash.feedback.edit.mail" pos="10,310,-10,335"/>
    <button name="crash.feedback.button.send" pos="10,-40,100,-10"/>
    <button name="crash.feedback.button.cancel" pos="110,-40,200,-10"/>
  </body>
</dlg>)";

class CrashFeedbackNetTest : public testsupport::HeadlessTest {
protected:
    // One simulator process serves the whole suite. A failed start is only recorded here; the
    // IsRunning() assertion in SetUp then stops each test before it uses the process.
    static void SetUpTestSuite() {
        s_sim = new SimProcess;
        if (!s_sim->Start())
            ADD_FAILURE() << s_sim->Error();
    }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(s_sim->IsRunning()) << s_sim->Error();
        ASSERT_TRUE(s_sim->Reset());
        m_folder.Write("SYS/SET/SystemSetting.ini", "[NET]\nCA_FILE=" + s_sim->CaFile() + "\n");
        // The files have to be in place before DuiSystem and the dialog are made: the dialog is
        // asked for by name alone, and resource.xml leads from that name to the layout file.
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root><res type="xml" name="win_crash_feedback" file="xml\win_crash_feedback.xml"/></root>
)");
        m_folder.Write("xml/win_crash_feedback.xml", kLayout);
        m_ui = new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
        m_dialog = DuiSystem::CreateDuiDialog(L"win_crash_feedback", nullptr, L"", FALSE);
        ASSERT_NE(m_dialog, nullptr);
        m_hwnd = m_dialog->GetSafeHwnd();
        // The MD5, the id and the pl given here are the values the send test expects back in the
        // form; the seven "x" strings are not checked by these tests.
        m_handler = new CDuiHandlerCrashFeedback(m_dialog, std::vector<std::string>(7, "x"), L"ZEP",
                                                 L"0123456789abcdef0123456789abcdef", "id=ZEP&pl=PC",
                                                 s_sim->RestBase());
        ASSERT_TRUE(DuiSystem::RegisterDuiHandler(m_dialog, m_handler, L"", TRUE));
    }
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    // Null both for a name the layout lacks and for a control that is not a CControlBaseFont,
    // since dynamic_cast passes null through.
    CControlBaseFont* Control(const wchar_t* name) {
        return dynamic_cast<CControlBaseFont*>(m_dialog->GetControl(name));
    }
    // The event a control raises, as the toolkit hands it to the handler.
    LRESULT Raise(const wchar_t* name, UINT message) {
        CControlBase* control = m_dialog->GetControl(name);
        return m_handler->OnDuiMessage(control != nullptr ? control->GetID() : 0, name, message, 0, 0);
    }

    // The end code the dialog was asked to end with (its end is posted); -1
    // when it was not.
    int EndCode() {
        MSG msg{};
        // Only the end message is looked for and it is taken off the queue, so a second call gives
        // -1 until the dialog is asked to end again. The peek does not wait: the message must
        // already be posted.
        if (!PeekMessage(&msg, m_hwnd, MSG_DLG_END_DIALOG, MSG_DLG_END_DIALOG, PM_REMOVE))
            return -1;
        return static_cast<int>(msg.wParam);
    }

    static SimProcess* s_sim;
    HWND m_hwnd = nullptr;
    ToolkitProgramFolder m_folder;
    DuiSystem* m_ui = nullptr;
    CDlgBase* m_dialog = nullptr;
    CDuiHandlerCrashFeedback* m_handler = nullptr;
};

SimProcess* CrashFeedbackNetTest::s_sim = nullptr;

TEST_F(CrashFeedbackNetTest, InitFillsTheTextsAndTakesTheDescriptionOutOfTheTabOrder) {
    ASSERT_NE(Control(L"crash.feedback.edit.tex1"), nullptr);
    // Find() counts from 0, so 8 means that eight characters stand before the phrase; a missing
    // phrase would give -1.
    EXPECT_EQ(Control(L"crash.feedback.edit.tex1")->GetTitle().Find(L"晴川股市執行時發生錯誤"), 8);
    const CString tex2 = Control(L"crash.feedback.edit.tex2")->GetTitle();
    EXPECT_EQ(tex2.Find(L"問題發生時間："), 0);
    EXPECT_GT(tex2.Find(L"\n問題發生描述："), 0);
    EXPECT_FALSE(m_dialog->GetControl(L"crash.feedback.edit.feedback")->IsTabStop());
}

TEST_F(CrashFeedbackNetTest, KeyUpCountsTheDescription) {
    auto* description = Control(L"crash.feedback.edit.feedback");
    ASSERT_NE(description, nullptr);
    description->SetTitle(L"螢幕當掉了而且無法下單");  // 11 characters
    // The count is of characters, not bytes: the eleven characters would be 33 bytes in UTF-8.
    EXPECT_EQ(Raise(L"crash.feedback.edit.feedback", 20), 1);
    EXPECT_EQ(Control(L"crash.feedback.edit.wordcount")->GetTitle(), CString(L"(11/300)"));
    // A shorter text shows that the count is taken afresh: 2, not 11 + 2 = 13.
    description->SetTitle(L"當掉");
    Raise(L"crash.feedback.edit.feedback", 20);
    EXPECT_EQ(Control(L"crash.feedback.edit.wordcount")->GetTitle(), CString(L"(2/300)"));
}

TEST_F(CrashFeedbackNetTest, SendPostsTheFeedbackWithTheCrashIdentification) {
    Control(L"crash.feedback.edit.feedback")->SetTitle(L"下單時 A&B=C 當掉");
    Control(L"crash.feedback.edit.name")->SetTitle(L"王小明");
    Control(L"crash.feedback.edit.phone")->SetTitle(L"0912345678");
    // An unencoded "+" in a form value is read as a space, so this address comes back whole only
    // if the plus sign was encoded.
    Control(L"crash.feedback.edit.mail")->SetTitle(L"a+b@example.com");
    // Taken before the press, so that the wait below looks at what the simulator got from here on.
    const long long mark = s_sim->Mark();
    EXPECT_EQ(Raise(L"crash.feedback.button.send", 1), 1);
    const auto posted = s_sim->WaitEvent(R"({"type":"crash_feedback"})", mark);
    ASSERT_TRUE(posted.has_value());
    const auto& f = posted->at("fields").as_object();
    EXPECT_EQ(Str(f, "MD5"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Str(f, "feedback"), "下單時 A&B=C 當掉");  // kept whole: the values are encoded
    EXPECT_EQ(Str(f, "username"), "王小明");
    EXPECT_EQ(Str(f, "phoneNo"), "0912345678");
    EXPECT_EQ(Str(f, "email"), "a+b@example.com");
    EXPECT_EQ(Str(f, "id"), "ZEP");
    EXPECT_EQ(Str(f, "pl"), "PC");
    EXPECT_EQ(EndCode(), 1);
}

TEST_F(CrashFeedbackNetTest, EmptyDescriptionClosesWithoutAPost) {
    const long long mark = s_sim->Mark();
    // The edit was never filled, so the description is empty. The return value and end code match
    // those of a sent form; only the lack of a request tells the two apart.
    EXPECT_EQ(Raise(L"crash.feedback.button.send", 1), 1);
    EXPECT_EQ(EndCode(), 1);
    EXPECT_TRUE(s_sim->Events(R"({"type":"http","path":"/feedback"})", mark).empty());
}

TEST_F(CrashFeedbackNetTest, CancelEndsAsCancelledOnButtonDownOnly) {
    // Message 2 is not handled: it returns 0 and posts no end, hence -1. Message 1 ends the dialog
    // with code 2, where the send button gives 1.
    EXPECT_EQ(Raise(L"crash.feedback.button.cancel", 2), 0);
    EXPECT_EQ(EndCode(), -1);
    EXPECT_EQ(Raise(L"crash.feedback.button.cancel", 1), 1);
    EXPECT_EQ(EndCode(), 2);
}

}  // namespace

namespace {

// The shipped layout, run modally as the crash helper runs it, answered by
// input injected into the dialog.
class CrashFeedbackDialogNetTest : public testsupport::DialogUiTest {
protected:
    static void SetUpTestSuite() {
        s_sim = new SimProcess;
        if (!s_sim->Start()) ADD_FAILURE() << s_sim->Error();
    }
    static void TearDownTestSuite() {
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override {
        DialogUiTest::SetUp();
        // No Reset() here, so earlier events may still be recorded; each test takes its own mark
        // before the dialog runs.
        ASSERT_TRUE(s_sim->IsRunning()) << s_sim->Error();
        m_folder.Write("SYS/SET/SystemSetting.ini", "[NET]\nCA_FILE=" + s_sim->CaFile() + "\n");
    }
    // Control rectangles are relative to the dialog's client area while clicks are given in screen
    // coordinates, hence the ClientToScreen(). A missing control fails the test but does not stop
    // it.
    POINT CentreOf(CDlgBase& dialog, const wchar_t* name) {
        CControlBase* control = dialog.GetControl(name);
        EXPECT_NE(control, nullptr) << platform::ToUtf8(name);
        const CRect rect = control != nullptr ? control->GetRect() : CRect();
        POINT p{rect.CenterPoint().x, rect.CenterPoint().y};
        ClientToScreen(dialog.GetSafeHwnd(), &p);
        return p;
    }

    static SimProcess* s_sim;
};

SimProcess* CrashFeedbackDialogNetTest::s_sim = nullptr;

TEST_F(CrashFeedbackDialogNetTest, TypedFeedbackIsSentWhenTheUserPressesSend) {
    onInit = [this](testsupport::RoutedDialog& dialog) {
        // RunCrashFeedbackDialog does not return until the dialog has ended, so the input is set
        // up beforehand and posted to run inside the dialog.
        dialog.PostAction([this, &dialog] {
            Display().Click(CentreOf(dialog, L"crash.feedback.edit.feedback"));
            Display().TypeText(L"開盤時當掉");
            // Lets the typed text reach the edit before the click on send.
            Display().RunUntilIdle();
            Display().Click(CentreOf(dialog, L"crash.feedback.button.send"));
        });
    };
    const long long mark = s_sim->Mark();
    EXPECT_TRUE(RunCrashFeedbackDialog(std::vector<std::string>(7), L"0123456789abcdef0123456789abcdef",
                                       "id=ZEP&pl=PC", s_sim->RestBase()));
    const auto posted = s_sim->WaitEvent(R"({"type":"crash_feedback"})", mark);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(Str(posted->at("fields").as_object(), "feedback"), "開盤時當掉");
    EXPECT_EQ(Str(posted->at("fields").as_object(), "MD5"), "0123456789abcdef0123456789abcdef");
}

TEST_F(CrashFeedbackDialogNetTest, CancelClosesWithoutAPost) {
    onInit = [this](testsupport::RoutedDialog& dialog) {
        dialog.PostAction([this, &dialog] { Display().Click(CentreOf(dialog, L"crash.feedback.button.cancel")); });
    };
    const long long mark = s_sim->Mark();
    // Cancelling returns true just as sending does, so the result does not tell which button was
    // pressed.
    EXPECT_TRUE(RunCrashFeedbackDialog(std::vector<std::string>(7), L"abc", "id=ZEP", s_sim->RestBase()));
    EXPECT_TRUE(s_sim->Events(R"({"type":"http","path":"/feedback"})", mark).empty());
}

}  // namespace
