// The update window against the simulator: the real "dlg_patch" layout of
// the update package on the headless display with the real clock, its
// message boxes answered by the test as a user would click them.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/centres/ColorCenter.h"
#include "net/MyCurl.h"
#include "net/RZBTcpManager.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/string/Encoding.h"
#include "startup/DuiHandlerPatch.h"
#include "startup/PatchFileList.h"
#include "startup/ServerConnections.h"
#include "support/StageNetFixture.h"
#include "support/StartupState.h"
#include "ui/controls/DuiProgress.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/IDuiDialogBuilder.h"

namespace {

namespace fs = std::filesystem;

// Each test stages the simulator's replies, sets the box answers and hooks, and then calls
// RunPatchWindow, which blocks until the update window closes. Meanwhile the handler fetches from
// the simulator, the timer observer calls onTick, and message boxes record their text and answer
// themselves. The boxes are made by the toolkit through the fixture's builder and find the fixture
// through g_test, which is why its class is declared ahead of them. Afterwards the test checks the
// result, the boxes, the files and the update notes.
class PatchWindowNetTest;
// The toolkit makes the dialogs and cannot pass them the fixture. Set as the last step of SetUp
// and cleared first in TearDown; while it is null, boxes are not answered.
PatchWindowNetTest* g_test = nullptr;

// Dialogs of the test: a "dlg_msgbox" records its text and is answered with
// the next scripted reply (OK when none is left).
class AnsweredDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;

protected:
    BOOL OnInitDialog() override;
};

// Sees every named timer of the toolkit next to the update window's handler:
// the test's eyes on the window while it runs.
class WindowObserver : public CDuiHandler {
public:
    std::function<void(const CString& timerName)> onTimer;
    void OnTimer(UINT, const CString& timerName) override {
        if (onTimer) {
            onTimer(timerName);
        }
    }
};

class PatchWindowNetTest : public StageNetFixture {
protected:
    void SetUp() override {
        StageNetFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the set-up would go on half done.
        if (HasFatalFailure()) {
            return;
        }
        const fs::path built = fs::path(LUMORA_PROGRAM_DIR) / "SYS/SET/Patch.ui";
        ASSERT_TRUE(fs::exists(built)) << built << " is built with the program folder";
        Folder().MakeFolder("SYS/DLL");
        Folder().MakeFolder("Log");
        fs::copy_file(built, Folder().Native("SYS/SET/Patch.ui"));
        Folder().WriteFile("SYS/SET/QX.ui", "package");
        // The notes know the plug-ins by their .dll names: a missing libPQTrade.so is recorded as
        // SYS/DLL/PQTrade.dll.
        Folder().WriteFile("SYS/DLL/libQXQuote.so", "plug-in");
        Folder().WriteFile("SYS/DLL/libPQTrade.so", "plug-in");
        // The simulator's port is known only at run time, so the address is written for each test,
        // before the window reads it.
        Folder().WriteFile("SYS/SET/RZB.ini",
                           "[SYS]\r\nWNZOfficial=127.0.0.1:" + std::to_string(Sim().InfoTlsPort()) + "\r\n");
        // The shipped colour table, so the window shows its real colours.
        Folder().MakeFolder("SYS/UPDATE");
        fs::copy_file(fs::path(LUMORA_PROGRAM_DIR) / "SYS/UPDATE/color.ini",
                      Folder().Native("SYS/UPDATE/color.ini"));
        GetColorCenter().Load();
        // The object makes itself reachable through Instance(), so no pointer is kept; Release in
        // TearDown ends it.
        new DuiSystem(nullptr, nullptr, 1028, L".\\SYS\\SET\\Patch.ui", 1116, 102, L"");
        ASSERT_TRUE(DuiSystem::Instance()->HasResourceZip());
        DuiSystem::SetDialogBuilder(&m_builder);
        g_test = this;
    }

    void TearDown() override {
        g_test = nullptr;
        // The theme is global, so the light one chosen by a test would carry over.
        GetColorCenter().m_nTheme = CColorCenter::kStandardTheme;
        DuiSystem::ClearDialogsAndHandlers();
        // The builder is a member of the fixture and must not stay registered beyond it.
        DuiSystem::SetDialogBuilder(nullptr);
        DuiSystem::Release();
        DeleteServerManagers();
        delete g_pSharedCurl;
        // Cleared so that the next test starts without a session and can tell whether its own run
        // made one.
        g_pSharedCurl = nullptr;
        StageNetFixture::TearDown();
    }

    // Runs "dlg_patch" with a new handler to its end; the window's result.
    int RunPatchWindow() {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"dlg_patch", nullptr, CString(), TRUE);
        if (dialog == nullptr) {
            ADD_FAILURE() << "dlg_patch could not be made";
            return -1;
        }
        // Made only once the dialog exists, so the early return above has no handler to delete.
        auto* handler = new CDuiHandlerPatch;
        handler->SetProductVersion(L"1.0.0");
        handler->SetDuiObject(dialog);
        // Both pointers are valid only while the window is being run. Line, Progress and Capture
        // use m_window unchecked, so they are for hooks called during the run.
        m_window = dialog;
        m_handler = handler;
        DuiSystem::RegisterDuiHandler(dialog, handler, CString(), FALSE);
        auto* observer = new WindowObserver;
        observer->onTimer = [this](const CString& name) {
            if (onTick) {
                onTick(name);
            }
        };
        DuiSystem::AddDuiHandler(observer);
        const INT_PTR result = dialog->DoModal();
        m_window = nullptr;
        m_handler = nullptr;
        // Removing a handler deletes it.
        DuiSystem::RemoveDuiHandler(observer);
        DuiSystem::RemoveDuiDialog(dialog);
        DuiSystem::RemoveDuiHandler(handler);
        return static_cast<int>(result);
    }

    std::wstring Line(int index) const {
        CString name;
        name.Format(L"PatchNote.Line%d", index);
        auto* text = dynamic_cast<CControlBaseFont*>(m_window->GetControl(name));
        return text ? std::wstring(text->GetTitle().GetString()) : std::wstring();
    }
    int Progress() const {
        auto* bar = dynamic_cast<CDuiProgress*>(m_window->GetControl(L"Patch.progress"));
        // -1 stands for a missing bar, so a check such as at least 30 fails instead of taking it
        // for progress.
        return bar ? bar->GetValue() : -1;
    }
    // The window's lines without their time stamps.
    std::vector<std::wstring> Lines() const {
        std::vector<std::wstring> lines;
        for (int i = 1; i <= CDuiHandlerPatch::kMaxLines; ++i) {
            const std::wstring line = Line(i);
            // The stamp takes 20 characters, so a 27-character line yields the 7 of "更新 a.ui", and
            // a line with no more than a stamp is left out.
            if (line.size() > 20) {
                lines.push_back(line.substr(20));
            }
        }
        return lines;
    }
    bool Capture(const std::string& name) const {
        const fs::path folder = fs::path(LUMORA_PROGRAM_DIR).parent_path() / "screenshots";
        fs::create_directories(folder);
        return platform::HeadlessDisplay::Current()->CaptureToPng(m_window->GetSafeHwnd(),
                                                                  (folder / name).string());
    }
    bool Exists(const std::string& relative) const { return fs::exists(Folder().Native(relative)); }

    // Makes the update window as well as the boxes; OnInitDialog tells them apart by name.
    struct Builder : IDuiDialogBuilder {
        CDlgBase* CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString&,
                                  const CString&) override {
            return new AnsweredDialog(templateId, parent, activate);
        }
    };

public:
    std::deque<UINT> boxReplies;
    std::vector<std::wstring> boxes;
    // Runs inside the modal loop when a box shows, before it is answered.
    std::function<void(const std::wstring& text)> onBox;
    std::function<void(const CString& timerName)> onTick;

protected:
    Builder m_builder;
    CDlgBase* m_window = nullptr;
    CDuiHandlerPatch* m_handler = nullptr;
};

BOOL AnsweredDialog::OnInitDialog() {
    const BOOL result = CDlgBase::OnInitDialog();
    if (g_test == nullptr || GetName() != L"dlg_msgbox") {
        return result;
    }
    std::wstring text;
    if (auto* control = dynamic_cast<CControlBaseFont*>(GetControl(L"msgbox.text"))) {
        text = control->GetTitle().GetString();
    }
    // Recorded before the hook runs, so the hook finds it in the list.
    g_test->boxes.push_back(text);
    if (g_test->onBox) {
        g_test->onBox(text);
    }
    UINT reply = DUI_DIALOG_OK;
    if (!g_test->boxReplies.empty()) {
        reply = g_test->boxReplies.front();
        g_test->boxReplies.pop_front();
    }
    // Posted and not ended on the spot, so that the box finishes its set-up and the modal loop
    // then ends it with the reply.
    PostMessage(MSG_DLG_END_DIALOG, reply, 0);
    return result;
}

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& wanted) {
    for (const std::wstring& line : lines) {
        if (line == wanted) {
            return true;
        }
    }
    return false;
}

TEST_F(PatchWindowNetTest, WalksEveryStageOverTelegramsAndClosesWithOne) {
    std::vector<int> progress;
    bool capturedFirst = false;
    bool capturedFiles = false;
    onTick = [&](const CString& name) {
        if (name != L"CDuiHandlerPatch") {
            if (name == L"CDuiHandlerPatch.EndPatch") {
                EXPECT_TRUE(Capture("patch_end.png"));
            }
            return;
        }
        progress.push_back(Progress());
        // The flag takes the result of the capture, so a failed one is tried again at the next
        // tick.
        if (!capturedFirst) {
            capturedFirst = Capture("patch_start.png");
        }
        if (!capturedFiles && Contains(Lines(), L"更新 a.ui")) {
            capturedFiles = Capture("patch_files.png");
        }
    };

    EXPECT_EQ(RunPatchWindow(), 1);

    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : platform::ToUtf8(boxes.front()));
    EXPECT_TRUE(capturedFirst);
    EXPECT_TRUE(capturedFiles);
    // Every listed file and tree file arrived, with its version recorded.
    EXPECT_TRUE(Exists("SYS/SET/a.ui"));
    EXPECT_TRUE(Exists("DAT/quote/b.dat"));
    EXPECT_TRUE(Exists("DAT/TREE/a.tree"));
    EXPECT_TRUE(Exists("DAT/TREE/b.tree"));
    EXPECT_EQ(Note(L"FileListInfo", L"SYS/SET/a.ui"), "1");
    EXPECT_EQ(Note(L"VerInfo", L"vertimestamp"), "20261214000001");
    // The bar only moves forward and ends full.
    ASSERT_FALSE(progress.empty());
    for (std::size_t i = 1; i < progress.size(); ++i) {
        // Neighbours may be equal: 10, 10, 20 passes, while 20, 10 fails.
        EXPECT_LE(progress[i - 1], progress[i]) << "tick " << i;
    }
    EXPECT_LT(progress.front(), 20);
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(PatchWindowNetTest, RefusedFileListOffersOneRetryAndTheRetrySucceeds) {
    Stage(R"({"service":"file_list","code":"99999"})");
    boxReplies = {DUI_DIALOG_YES};
    // The defaults return while the box is still open, before its answer starts the retry;
    // otherwise the retry could meet the refusal again.
    onBox = [&](const std::wstring&) { Stage(R"({"defaults":true})"); };

    EXPECT_EQ(RunPatchWindow(), 1);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"檔案更新伺服器連線發生錯誤"), std::wstring::npos);
    EXPECT_NE(boxes[0].find(L"錯誤類型(7) 錯誤代碼(99999)"), std::wstring::npos);
    EXPECT_NE(boxes[0].find(L"是否要重新連線?"), std::wstring::npos);
    EXPECT_TRUE(Exists("SYS/SET/a.ui"));
}

TEST_F(PatchWindowNetTest, SecondRefusalShowsThePlainBoxAndClosesWithSeven) {
    Stage(R"({"service":"file_list","code":"99999"})");
    // No hook restores the defaults here, so the retry is refused too. The answers are for the
    // retry offer, the plain error and the closing notice, in that order.
    boxReplies = {DUI_DIALOG_YES, DUI_DIALOG_OK, DUI_DIALOG_OK};

    EXPECT_EQ(RunPatchWindow(), DUI_DIALOG_NO);

    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find(L"是否要重新連線?"), std::wstring::npos);
    EXPECT_EQ(boxes[1].find(L"是否要重新連線?"), std::wstring::npos);
    EXPECT_NE(boxes[1].find(L"錯誤類型(7)"), std::wstring::npos);
    EXPECT_EQ(boxes[2], L"更新失敗 離開程式");
}

TEST_F(PatchWindowNetTest, MissingRequiredFileEndsTheUpdateAndAsksForItAgain) {
    // One plug-in goes and the other stays, so the notes can show that only the missing one is
    // marked.
    fs::remove(Folder().Native("SYS/DLL/libPQTrade.so"));
    // This run shows the light theme.
    GetColorCenter().m_nTheme = CColorCenter::kLightTheme;
    bool captured = false;
    onTick = [&](const CString& name) {
        if (!captured && name == L"CDuiHandlerPatch" && Progress() >= 30) {
            captured = Capture("patch_light.png");
        }
    };

    EXPECT_EQ(RunPatchWindow(), DUI_DIALOG_NO);

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], L"檔案不存在，請重新啟動");
    EXPECT_EQ(boxes[1], L"更新失敗 離開程式");
    EXPECT_TRUE(captured);
    // The missing file gets a version of zeros, the one that is present gets no entry.
    EXPECT_EQ(Note(L"FileListInfo", L"SYS/DLL/PQTrade.dll"), "00000000000000");
    EXPECT_EQ(Note(L"FileListInfo", L"SYS/DLL/QXQuote.dll"), "");
    // The next start asks for the whole list.
    EXPECT_EQ(Note(L"VerInfo", L"vertimestamp"), "");
}

TEST_F(PatchWindowNetTest, ListVersionThatWouldAddLinesToTheNotesIsNotStored) {
    // A list version that would add an accepted agreement to [VerInfo].
    Stage(R"({"service":"file_list","set":{"ver":"20261214000009\r\nlicenseCheck=1\r\n[FileListInfo]"}})");

    // The odd version does not fail the run: the files still arrive and only the version is
    // dropped.
    EXPECT_EQ(RunPatchWindow(), 1);

    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Exists("SYS/SET/a.ui"));
    EXPECT_EQ(Note(L"VerInfo", L"licenseCheck"), "");
    // Not stored at all: the next start asks for the whole list again.
    EXPECT_EQ(Note(L"VerInfo", L"vertimestamp"), "");
    // Note looks in one section; the search of the whole file also finds a line that landed
    // elsewhere.
    EXPECT_EQ(Folder().ReadFile("USER/UPDATE/UpdateNote.ini").find("licenseCheck"), std::string::npos);
}

TEST_F(PatchWindowNetTest, ListNamesThatCannotBeNoteKeysAreRefusedWithoutADownload) {
    // Neither version could be found again in UpdateNote.ini ("[x]" would
    // even write a section header): each file would be fetched at every start.
    PutFile("patch/a=b", "listed");
    // Both files can be had from the simulator, so the absence of a GET comes from the refusal and
    // not from a missing file.
    PutFile("patch/[x]", "listed");
    Stage(R"({"service":"file_list","set":{"list":[{"name":"a=b","ver":"1"},{"name":"[x]","ver":"1"}]}})");
    boxReplies = {DUI_DIALOG_NO, DUI_DIALOG_OK};
    const long long mark = Sim().Mark();

    EXPECT_EQ(RunPatchWindow(), DUI_DIALOG_NO);

    EXPECT_TRUE(Sim().Events(R"({"type":"http","method":"GET"})", mark).empty());
    ASSERT_EQ(boxes.size(), 2u);
    // Type 8, where a list refused by the server gives type 7.
    EXPECT_NE(boxes[0].find(L"錯誤類型(8)"), std::wstring::npos);
    EXPECT_EQ(boxes[1], L"更新失敗 離開程式");
    const std::string notes = Folder().ReadFile("USER/UPDATE/UpdateNote.ini");
    EXPECT_EQ(notes.find("[x]"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("a=b"), std::string::npos) << notes;
    EXPECT_EQ(Note(L"VerInfo", L"vertimestamp"), "");
}

TEST_F(PatchWindowNetTest, RestServerInfoRetriedByOkGoesOnAndCreatesTheSharedSession) {
    UseRest();
    Folder().WriteFile("SYS/SET/RZB.ini", "[SYS]\r\nRZB=" + Sim().RestBase() + "\r\n");
    // The fault is used up by one request, so the first try gets status 500 and the retry goes
    // through.
    ASSERT_GE(
        Sim().AddFault(R"({"kind":"status","server":"https","path":"/v3/getInfo","status":500,"times":1})"),
        0);
    // This box offers the retry on OK, where the file-list box takes YES.
    boxReplies = {DUI_DIALOG_OK};

    EXPECT_EQ(RunPatchWindow(), 1);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"您是否要重新連線？"), std::wstring::npos);
    EXPECT_NE(g_pSharedCurl, nullptr);
    EXPECT_TRUE(Exists("SYS/SET/a.ui"));
}

}  // namespace
