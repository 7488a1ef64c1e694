/*
 * Runs the start-up update as a stage machine driven by a UI timer. Each tick calls RunState,
 * which runs the method for m_nState; that method picks the next state, and ShowProgress moves the
 * bar. Most server requests run on one-shot timer threads: PollStage starts one, later ticks read
 * its outcome from the shared StageStatus block, and the thread touches no handler member. The
 * executable and listed files are downloaded within the tick itself. Paths that finish in
 * State_End start the end timer, and RunEndTimer closes the dialog according to m_nErrorType.
 */
#include "startup/DuiHandlerPatch.h"

#include <spawn.h>
#include <sys/stat.h>

#include <curl/curl.h>

#include <algorithm>
#include <string>

#include "core/centres/SingletonManager.h"
#include "core/system/AppFolder.h"
#include "core/text/StringUtil.h"
#include "net/MyCurl.h"
#include "net/RZBTcpManager.h"
#include "platform/base/Clock.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/module/Module.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "platform/timer/MultimediaTimer.h"
#include "startup/AlertCondition.h"
#include "startup/Announcement.h"
#include "startup/ClientIdentity.h"
#include "startup/JumpPoint.h"
#include "startup/PatchFileList.h"
#include "startup/ProductTree.h"
#include "startup/RZB.h"
#include "startup/ServerConnections.h"
#include "startup/ServerFileName.h"
#include "startup/ServerInfo.h"
#include "startup/ServerRecord.h"
#include "startup/StageRequest.h"
#include "startup/StartupHandlers.h"
#include "startup/UpdateHttp.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiShownText.h"
#include "ui/toolkit/DuiSystem.h"

extern char** environ;

namespace {

constexpr const wchar_t* kTickTimerName = L"CDuiHandlerPatch";
constexpr const wchar_t* kEndTimerName = L"CDuiHandlerPatch.EndPatch";
constexpr const wchar_t* kProgressControl = L"Patch.progress";
// Written in place of a real version or timestamp when a file is found missing. TreeFailurePrompt
// reads it as having no usable product tree on disk.
constexpr const wchar_t* kNoTimestamp = L"00000000000000";

// The state numbers of the stage machine.
enum PatchState : int {
    // The numbers do not give the running order. Over TCP it is 1, 4, 3, 6, 9, 10, 11, 14, then 7
    // and 8 for one product id, then 12, 13, 16, 17 and 18. REST begins at 4 and goes from there
    // to 6. State 15 replaces the rest of the run after a new executable has been downloaded.
    State_CreateInfoManager = 1,
    State_CreateMemberManager = 3,
    State_ServerInfo = 4,
    State_ExecutableUpdate = 6,
    State_Announcement = 7,
    State_AnnouncementList = 8,
    State_FileList = 9,
    State_PatchFile = 10,
    State_AlertCondition = 11,
    State_ProductTree = 12,
    State_TreeFile = 13,
    State_JumpPoint = 14,
    State_Relaunch = 15,
    State_TvChannels = 16,
    State_End = 17,
    State_Ended = 18,
};

// How far the progress bar stands when a state begins, in percent.
int ProgressOfState(int state) {
    // The values rise in running order, not in the order of the state numbers: state 4 gives 12
    // and state 3, which follows it, gives 18. A new state needs a value between its neighbours or
    // the bar will jump back.
    switch (state) {
        case State_CreateInfoManager:
            return 5;
        case State_ServerInfo:
            return 12;
        case State_CreateMemberManager:
            return 18;
        case State_ExecutableUpdate:
            return 22;
        case State_FileList:
            return 26;
        case State_PatchFile:
            return 30;
        case State_AlertCondition:
            return 55;
        case State_JumpPoint:
            return 60;
        case State_Announcement:
            return 65;
        case State_AnnouncementList:
            return 70;
        case State_ProductTree:
            return 75;
        case State_TreeFile:
            return 80;
        case State_TvChannels:
            return 95;
        case State_Relaunch:
        case State_End:
        case State_Ended:
            return 100;
        default:
            return 0;
    }
}

CString UpdateNotePath() {
    CString path;
    path.Format(L"%s\\USER\\UPDATE\\UpdateNote.ini", GetAppFolder().GetString());
    return path;
}

// The executable's name from the update address: what follows the last "/"
// when that "/" is not the first character; the program's own name otherwise.
CString UpdateExecutableName(const CString& url) {
    const int slash = url.ReverseFind(L'/');
    CString name = slash > 0 ? url.Mid(slash + 1) : CString();
    // The comparison ignores case, so "x/LUMORA.EXE" gives "lumora", while "x/tool.bin" gives
    // "tool.bin". StateExecutableUpdate saves under this name and StateRelaunch starts it, so both
    // must derive it here.
    if (name.IsEmpty() || name.CompareNoCase(L"Lumora.exe") == 0) {
        name = L"lumora";
    }
    return name;
}

// Takes over the heap block handed to a stage callback; null when the
// window closed before the stage began (nothing is to be done then).
std::shared_ptr<StageStatus> TakeStageBlock(DWORD_PTR user) {
    if (user == 0) {
        return nullptr;
    }
    // The holder is a heap-allocated shared_ptr made by PollStage. Adopting it first frees it on
    // both remaining paths, while the moved-out copy keeps the block alive even if the handler is
    // destroyed during the stage.
    std::unique_ptr<std::shared_ptr<StageStatus>> holder(
        reinterpret_cast<std::shared_ptr<StageStatus>*>(user));
    std::shared_ptr<StageStatus> block = std::move(*holder);
    if (!block || block->IsClosed()) {
        return nullptr;
    }
    return block;
}

// What a stage that failed reports: its error type and the text to show.
struct StageFailure {
    int type = 0;
    CString text;
};

// The body of every stage callback: takes the stage's block, runs the work
// (true when it succeeded) and reports the outcome; on failure the stage's
// own words (and log line) come from failure(). Nothing runs when the window
// closed before the stage began.
template <typename Work, typename Failure>
void RunStage(DWORD_PTR user, Work work, Failure failure) {
    const std::shared_ptr<StageStatus> block = TakeStageBlock(user);
    if (!block) {
        return;
    }
    // Work and failure run one after the other on this thread, before RunStage returns. The stage
    // callbacks can therefore let both lambdas capture their local strings by reference, with work
    // filling in the error codes that failure prints.
    if (work()) {
        block->Set(StageStatus::Done, 0, CString());
        return;
    }
    const StageFailure failed = failure();
    block->Set(StageStatus::Failed, failed.type, failed.text);
}

CString WithConnectionError(const CString& text, const CString& connectionError) {
    if (connectionError.IsEmpty()) {
        return text;
    }
    CString appended;
    appended.Format(L"%s連線錯誤代碼(%s)", text.GetString(), connectionError.GetString());
    return appended;
}

bool CreateManagerWithAttempts(bool (*create)()) {
    // Stops at the first success and makes the attempts one after another without a pause of its
    // own.
    for (int attempt = 0; attempt < CDuiHandlerPatch::kManagerCreationAttempts; ++attempt) {
        if (create()) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- The stage result block -------------------------------------------------

void StageStatus::Set(int newStatus, int newType, const CString& newText) {
    // Status, type and text change under one lock, so the UI thread cannot read a finished status
    // together with the text of an earlier one.
    AcquireSRWLockExclusive(&lock);
    status = newStatus;
    type = newType;
    text = newText;
    ReleaseSRWLockExclusive(&lock);
}

void StageStatus::Read(int& outStatus, CString& outText) {
    AcquireSRWLockShared(&lock);
    outStatus = status;
    outText = text;
    ReleaseSRWLockShared(&lock);
}

bool StageStatus::IsClosed() {
    AcquireSRWLockShared(&lock);
    const bool result = closed;
    ReleaseSRWLockShared(&lock);
    return result;
}

// Closing is a separate flag and leaves status alone. It is read once, before a stage begins its
// work, so a stage already running is not interrupted.
void StageStatus::Close() {
    AcquireSRWLockExclusive(&lock);
    closed = true;
    ReleaseSRWLockExclusive(&lock);
}

CString MakePatchTimeText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString text;
    text.Format(L"[%04d-%02d-%02d %02d:%02d:%02d]", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
    return text;
}

// ---- Life cycle ---------------------------------------------------------------

CDuiHandlerPatch::CDuiHandlerPatch() = default;

// Timers are removed by name as well as by id, so that a tick cannot reach a handler that is being
// destroyed.
CDuiHandlerPatch::~CDuiHandlerPatch() {
    DuiSystem::RemoveDuiTimerByName(kTickTimerName);
    DuiSystem::RemoveDuiTimerByName(kEndTimerName);
    if (m_nTimerId != 0) {
        DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nTimerId));
    }
    if (m_nEndTimerId != 0) {
        DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nEndTimerId));
    }
    // A stage that has not begun skips its work; one that runs finishes
    // into the shared block, which it keeps alive.
    m_pStatus->Close();
    if (m_uOneShotTimerId != 0) {
        // A one-shot timer that has not fired is left to fire: its callback
        // owns the block it was handed and releases it at once.
        m_uOneShotTimerId = 0;
    }
    m_vecLines.clear();
}

CDlgBase* CDuiHandlerPatch::Dialog() {
    // The dialog is looked up on first use and then kept. While the lookup gives null it is tried
    // again on the next call, so callers have to cope with null.
    if (m_pDlg == nullptr) {
        m_pDlg = dynamic_cast<CDlgBase*>(GetDuiObject());
    }
    return m_pDlg;
}

void CDuiHandlerPatch::OnInit() {
    AddPatchNote(L"開始更新");
    InitClientIdentity();
    AddPatchNote(L"檔案更新伺服器 連線中.....");
    // REST needs neither of the two connection managers, so it starts directly at the server
    // information. TCP has to create the information server's manager first.
    m_nState = UseRestTransport() ? State_ServerInfo : State_CreateInfoManager;
    StartTick();
    m_pStatus->Set(StageStatus::Idle, 0, CString());
    ShowProgress();
}

void AddProgressLine(std::vector<CString>& lines, CDlgBase* dialog, const CString& text) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString line;
    line.Format(L"%4d/%02d/%02d %02d:%02d:%02d %s", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond, text.GetString());
    lines.push_back(line);
    // One line is added per call, so dropping the oldest one is enough to keep the list within
    // kMaxLines.
    if (static_cast<int>(lines.size()) > CDuiHandlerPatch::kMaxLines) {
        lines.erase(lines.begin());
    }
    // Without a dialog the line is still kept, and it appears with the next call that has one.
    if (dialog == nullptr) {
        return;
    }
    // The whole list is written again because dropping the oldest line shifts the others up:
    // lines[0] goes to "PatchNote.Line1", the newest to the highest number in use. A line without
    // a matching control is skipped.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CString name;
        name.Format(L"PatchNote.Line%d", static_cast<int>(i + 1));
        if (auto* control = dynamic_cast<CControlBaseFont*>(dialog->GetControl(name))) {
            control->SetTitle(lines[i]);
        }
    }
}

void CDuiHandlerPatch::AddPatchNote(const CString& text) {
    AddProgressLine(m_vecLines, Dialog(), text);
}

LRESULT CDuiHandlerPatch::OnDuiMessage(UINT controlId, const CString& controlName, UINT message,
                                       WPARAM wParam, LPARAM lParam) {
    if (const LRESULT result = CDuiHandler::OnDuiMessage(controlId, controlName, message, wParam, lParam)) {
        return result;
    }
    if (message != 7) {
        DuiSystem::LogEvent(DuiLogger::LevelDebug,
                            L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerPatch", static_cast<int>(controlId), controlName,
                            static_cast<int>(message), static_cast<int>(wParam), static_cast<int>(lParam));
    }
    if (controlName == L"Patch.btn.close" && message == MSG_BUTTON_UP) {
        // Which timers were running is noted before they are stopped, so that a cancelled exit
        // restores just those. A stage thread goes on during the question; its result waits in the
        // block until a tick polls it.
        const bool tickWasSet = m_nTimerId != 0;
        const bool endWasSet = m_nEndTimerId != 0;
        StopTick();
        if (endWasSet) {
            DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nEndTimerId));
            m_nEndTimerId = 0;
        }
        const int answer = DuiMessageBox(nullptr, L"確認是否要離開程式", L"訊息通知", kBoxOkCancelError);
        if (answer == kAnswerOk) {
            if (CDlgBase* dialog = Dialog()) {
                dialog->DoNo();
            }
        } else {
            if (tickWasSet) {
                StartTick();
            }
            if (endWasSet) {
                StartEndTimer();
            }
        }
        return 1;
    }
    if (controlName == L"AddPatchNode") {
        // The sender hands over a heap string in wParam. The unique_ptr frees it once the text has
        // been added to the list.
        std::unique_ptr<CString> text(reinterpret_cast<CString*>(wParam));
        if (text) {
            AddPatchNote(*text);
        }
        return 0;
    }
    if (controlName == L"EndPatchNode") {
        // Ends the page through the same timer as State_End, so RunEndTimer still decides between
        // OK and No by m_nErrorType.
        StartEndTimer();
        AddPatchNote(L"結束");
        return 1;
    }
    return 0;
}

void CDuiHandlerPatch::OnTimer(UINT timerId, const CString& timerName) {
    // Both id and name must match. RunState may start the end timer during this very call, and the
    // name check keeps a tick event from being taken for that new timer.
    if (m_nTimerId != 0 && timerId == static_cast<UINT>(m_nTimerId) && timerName == kTickTimerName) {
        RunState();
    }
    if (m_nEndTimerId != 0 && timerId == static_cast<UINT>(m_nEndTimerId) && timerName == kEndTimerName) {
        RunEndTimer();
    }
}

// ---- Timers, boxes and progress --------------------------------------------------

void CDuiHandlerPatch::StartTick() {
    // Replaces a timer that is still set, so repeated calls leave a single tick timer running.
    if (m_nTimerId != 0) {
        DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nTimerId));
    }
    m_nTimerId = static_cast<int>(DuiSystem::AddDuiTimer(kTickMilliseconds, kTickTimerName, TRUE));
}

void CDuiHandlerPatch::StopTick() {
    if (m_nTimerId != 0) {
        DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nTimerId));
        m_nTimerId = 0;
    }
}

void CDuiHandlerPatch::StartEndTimer() {
    if (m_nEndTimerId != 0) {
        DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nEndTimerId));
    }
    m_nEndTimerId = static_cast<int>(DuiSystem::AddDuiTimer(kEndMilliseconds, kEndTimerName, TRUE));
}

int CDuiHandlerPatch::ShowBox(const CString& text, UINT type, int width, const CString& pos,
                              const CString& valign) {
    return DuiMessageBox(Dialog(), text, L"訊息通知", type, width, 0, pos, valign);
}

int CDuiHandlerPatch::ShowFailure(const CString& text, UINT type, int width) {
    // The tick stops while the box is open, since its message loop would otherwise let RunState be
    // entered again. It restarts afterwards because a failed state still needs a tick to reach
    // State_End.
    StopTick();
    const int answer = ShowBox(text, type, width);
    StartTick();
    return answer;
}

bool CDuiHandlerPatch::OfferRetry(const CString& text, const CString& question, int width) {
    StopTick();
    bool retry = false;
    // Questions are counted, whatever the answer, and the count is shared by the stages that offer
    // a retry. Once m_nMaxRetryPrompts is reached the user gets a plain error box and the result
    // is false. Stages reset the count when they succeed.
    if (m_nRetryPrompts < m_nMaxRetryPrompts) {
        retry = ShowBox(text + question, kBoxYesNo, width) == kAnswerYes;
        ++m_nRetryPrompts;
    } else {
        ShowBox(text, kBoxError, width);
    }
    StartTick();
    return retry;
}

void CDuiHandlerPatch::ConnectionFailed(int errorType, int retryState, const CString& text, int width) {
    AddPatchNote(L"檔案更新伺服器 連線失敗");
    // Failure is set up first and undone if the user wants a retry. PollStage has already put the
    // block back to Idle, so returning to retryState starts the request anew on the next tick.
    m_nErrorType = errorType;
    m_nState = State_End;
    if (OfferRetry(text, L"\n\n是否要重新連線?", width)) {
        m_nErrorType = PatchError_None;
        m_nState = retryState;
    }
}

void CDuiHandlerPatch::ShowProgress() {
    CDlgBase* dialog = Dialog();
    if (dialog == nullptr) {
        return;
    }
    CControlBase* bar = dialog->GetControl(kProgressControl);
    if (bar == nullptr) {
        return;
    }
    int value = ProgressOfState(m_nState);
    // The file stages move the bar with each file of their list.
    if (m_nState == State_PatchFile || m_nState == State_TreeFile) {
        const int count = m_nState == State_PatchFile ? static_cast<int>(GetPatchFileList().files.GetSize())
                                                      : static_cast<int>(GetAATreeList().entries.GetSize());
        // Each span reaches the starting value of the state that follows: 30 + 25 = 55 and 80 + 15
        // = 95. With 10 patch files and index 3 the bar shows 30 + 25 * 3 / 10 = 37, as the
        // division drops the fraction. An empty list leaves the starting value and avoids dividing
        // by zero.
        const int span = m_nState == State_PatchFile ? 25 : 15;
        if (count > 0) {
            value += span * std::min(m_nListIndex, count) / count;
        }
    }
    CString text;
    text.Format(L"%d", value);
    bar->SetAttribute(L"value", text, FALSE);
    bar->UpdateControl(TRUE);
}

// ---- The states ----------------------------------------------------------------

void CDuiHandlerPatch::RunState() {
    switch (m_nState) {
        case State_CreateInfoManager:
            StateCreateInfoManager();
            break;
        case State_ServerInfo:
            if (UseRestTransport()) {
                StateServerInfoRest();
            } else {
                StateServerInfoTcp();
            }
            break;
        case State_CreateMemberManager:
            StateCreateMemberManager();
            break;
        case State_ExecutableUpdate:
            StateExecutableUpdate();
            break;
        case State_FileList:
            StateFileList();
            break;
        case State_PatchFile:
            StatePatchFile();
            break;
        case State_AlertCondition:
            StateAlertCondition();
            break;
        case State_JumpPoint:
            StateJumpPoint();
            break;
        case State_Announcement:
            StateAnnouncement();
            break;
        case State_AnnouncementList:
            StateAnnouncementList();
            break;
        case State_ProductTree:
            StateProductTree();
            break;
        case State_TreeFile:
            StateTreeFile();
            break;
        case State_TvChannels:
            StateTvChannels();
            break;
        case State_Relaunch:
            StateRelaunch();
            break;
        case State_End:
            StateEnd();
            break;
        default:
            break;  // 2, 5 and 18 wait
    }
    ShowProgress();
}

// Called on successive ticks with the same proc. The first call finds Idle and starts the stage,
// later ones return false while it runs, and the call that finds Done or Failed returns true with
// that outcome in status and text.
bool CDuiHandlerPatch::PollStage(StageProc proc, int& status, CString& text) {
    m_pStatus->Read(status, text);
    if (status == StageStatus::Idle) {
        // Running must be set before the timer is. The callback may finish before timeSetEvent
        // returns, and setting Running afterwards would overwrite its outcome and leave the stage
        // waiting forever.
        m_pStatus->Set(StageStatus::Running, 0, CString());
        // The callback gets its own reference on the heap, because a timer can pass on a plain
        // number but not a shared_ptr.
        auto* holder = new std::shared_ptr<StageStatus>(m_pStatus);
        m_uOneShotTimerId = timeSetEvent(1, 1, proc, reinterpret_cast<DWORD_PTR>(holder),
                                         TIME_ONESHOT | TIME_CALLBACK_FUNCTION);
        if (m_uOneShotTimerId == 0) {
            // No timer thread: the stage counts as failed on the next tick.
            delete holder;
            m_pStatus->Set(StageStatus::Failed, 0, CString());
        }
        return false;
    }
    if (status == StageStatus::Running) {
        return false;
    }
    // Back to Idle so that the next stage, or a retry of this one, can start. The caller still has
    // the outcome in its own variables, and so must act on it now.
    m_pStatus->Set(StageStatus::Idle, 0, CString());
    m_uOneShotTimerId = 0;
    return true;
}

void CDuiHandlerPatch::StateCreateInfoManager() {
    int status = 0;
    CString text;
    if (!PollStage(&StageCreateInfoManagerProc, status, text)) {
        return;
    }
    if (status == StageStatus::Done) {
        // The retry count follows the number of servers the new manager knows, with 7 standing in
        // when there is no manager. It is set here, before the first TCP request stage runs.
        g_nStageRetryCount = g_pRZBTcpManager ? MakeStageRetryCount(g_pRZBTcpManager->GetServerCount()) : 7;
        m_nState = State_ServerInfo;
        return;
    }
    // Without this connection nothing else can run over TCP, so there is no retry: the dialog ends
    // with No directly, without passing through State_End.
    StopTick();
    ShowBox(text, kBoxError);
    if (CDlgBase* dialog = Dialog()) {
        dialog->DoNo();
    }
}

void CDuiHandlerPatch::StateServerInfoTcp() {
    int status = 0;
    CString text;
    if (!PollStage(&StageServerInfoProc, status, text)) {
        return;
    }
    if (status == StageStatus::Done) {
        m_nState = State_CreateMemberManager;
        // Reset so that retries used up on this connection do not count against later stages.
        m_nRetryPrompts = 0;
        return;
    }
    ConnectionFailed(PatchError_ServerInfo, State_ServerInfo, text, 480);
}

void CDuiHandlerPatch::StateServerInfoRest() {
    CString code;
    bool succeeded = HttpGetInfo(code);
    // The request runs on the UI thread within one tick and repeats for as long as the user
    // answers OK. State_End and the error type are set before the box, so a refusal can simply
    // return and leave the failure in place; success overwrites both.
    while (!succeeded) {
        AddPatchNote(L"檔案更新伺服器 連線失敗");
        m_nErrorType = PatchError_RestServerInfo;
        m_nState = State_End;
        CString message;
        message.Format(L"\r\n檔案更新伺服器連線發生錯誤 \n錯誤類型(%d) 錯誤代碼(%s) \n您是否要重新連線？", 0,
                       code.GetString());
        if (ShowFailure(message, kBoxOkCancelError) != kAnswerOk) {
            return;
        }
        m_nErrorType = PatchError_None;
        code.Empty();
        succeeded = HttpGetInfo(code);
    }
    AddPatchNote(L"檔案更新伺服器 連線成功");
    m_nState = State_ExecutableUpdate;
    // The shared handle is created once and then kept. Its keep-alive probes begin after 4 idle
    // seconds and follow at 2-second intervals, which holds a connection open between requests.
    if (g_pSharedCurl == nullptr) {
        g_pSharedCurl = new CMyCurl;
        CURL* handle = g_pSharedCurl->GetHandle();
        curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(handle, CURLOPT_TCP_KEEPIDLE, 4L);
        curl_easy_setopt(handle, CURLOPT_TCP_KEEPINTVL, 2L);
    }
}

void CDuiHandlerPatch::StateCreateMemberManager() {
    int status = 0;
    CString text;
    if (!PollStage(&StageCreateMemberManagerProc, status, text)) {
        return;
    }
    if (status == StageStatus::Done) {
        AddPatchNote(L"會員中心伺服器 連線成功");
        // The executable check follows here; over REST it is reached directly from the server
        // information.
        m_nErrorType = PatchError_None;
        m_nState = State_ExecutableUpdate;
        return;
    }
    AddPatchNote(L"會員中心伺服器 連線失敗");
    m_nErrorType = PatchError_MemberConnection;
    m_nState = State_End;
    ShowFailure(text, kBoxError);
}

// Yes in either dialog means postponing. The plain box is a fallback for when the special layout
// cannot be created, so it has to add the question to the text itself.
bool CDuiHandlerPatch::AskPostponeUpdate(const CString& text) {
    bool postpone = false;
    if (CDlgBase* question =
            DuiSystem::CreateDuiDialog(L"dlg_msgbox_update_exe", Dialog(), CString(), TRUE)) {
        question->SetControlValue(L"msgbox.text", L"title", BoundShownText(text));
        question->SetControlValue(L"msgbox.title", L"title", L"訊息通知");
        postpone = question->DoModal() == kAnswerYes;
        DuiSystem::RemoveDuiDialog(question);
    } else {
        postpone =
            ShowBox(text + L"\n是否要稍後更版?", kBoxYesNo, 0, L"25,40,-25,-40", L"middle") == kAnswerYes;
    }
    return postpone;
}

void CDuiHandlerPatch::StateExecutableUpdate() {
    RZB::_RZB& record = *TheRecord();
    const CString name = UpdateExecutableName(record.url);
    // Without the enforce flag there is no new executable to fetch, and the listed files come
    // next.
    if (!record.enforce) {
        m_nState = State_FileList;
        return;
    }
    // A forced update skips the question. Otherwise the user may postpone, and the run goes on
    // with the listed files under the present executable.
    if (!IsUpdateForcedNow()) {
        StopTick();
        CString text;
        text.Format(L"最新版本:%s\n您的版本:%s\n", record.vn.GetString(), m_strProductVersion.GetString());
        PatchLog(text, L'M');
        const bool postpone = AskPostponeUpdate(text);
        StartTick();
        if (postpone) {
            m_nState = State_FileList;
            return;
        }
    }
    CString error;
    bool downloaded = false;
    // The first download base is used here, not m_nDownloadBaseIndex, and the list has to be
    // checked before element 0 is read.
    if (record.cdn.IsEmpty()) {
        error = L"no download base";
    } else {
        CString address;
        address.Format(L"%s%s", record.cdn[0].GetString(), record.url.GetString());
        CString oldCopy;
        oldCopy.Format(L"%s\\%s.old", GetAppFolder().GetString(), name.GetString());
        // Removes what an earlier update left under the ".old" name before the new download
        // begins.
        if (FileExists(oldCopy)) {
            DeleteFileW(oldCopy);
        }
        downloaded = CUpdateHttp::DownloadFile(address, GetAppFolder(), name, error);
    }
    if (downloaded) {
        // The version is recorded after the download has succeeded, so a failed attempt does not
        // pass for the new version.
        WriteServerIniValue(L"VerInfo", L"ver", record.ver, UpdateNotePath());
        AddPatchNote(name);
        AddPatchNote(L"版本成功 重新啟動程式!!!");
        m_nState = State_Relaunch;
        return;
    }
    // The log names the server in masked form, so the plain download address does not end up in
    // it.
    CString masked;
    masked.Format(L"(%s)", MaskedDownloadBase(0).GetString());
    error += masked;
    PatchLog(error, L'E');
    CString line;
    line.Format(L"%s失敗", name.GetString());
    m_nErrorType = PatchError_ExecutableDownload;
    // There is no retry for the executable: with the error type set, State_End leads to
    // RunEndTimer closing the dialog with No.
    m_nState = State_End;
    CString message;
    message.Format(L"%s\r\n檔案更新伺服器 %s 錯誤類型(%d)", MakePatchTimeText().GetString(), line.GetString(),
                   PatchError_ExecutableDownload);
    PatchLog(message, L'E');
    ShowFailure(message, kBoxError, 360);
}

void CDuiHandlerPatch::StateFileList() {
    int status = 0;
    CString text;
    if (!PollStage(&StageFileListProc, status, text)) {
        return;
    }
    if (status == StageStatus::Done) {
        m_nState = State_PatchFile;
        m_nRetryPrompts = 0;
        return;
    }
    ConnectionFailed(PatchError_FileList, State_FileList, text, 0);
}

CString CDuiHandlerPatch::MaskedDownloadBase(int index) const {
    const RZB::_RZB& record = *TheRecord();
    // An index outside the list gives an empty string, so the failure paths can call this even
    // when there is no download base at all.
    if (index < 0 || index >= record.cdn.GetSize()) {
        return CString();
    }
    CString masked = MaskAddress(record.cdn[index]);
    masked.Replace(L"fget", L"****");
    return masked;
}

void CDuiHandlerPatch::AdvanceDownloadBase() {
    ++m_nDownloadBaseIndex;
    // Wraps around, so three bases are used in the order 0, 1, 2, 0. With an empty list the index
    // goes back to 0.
    if (m_nDownloadBaseIndex >= TheRecord()->cdn.GetSize()) {
        m_nDownloadBaseIndex = 0;
    }
}

void CDuiHandlerPatch::CheckRequiredFiles() {
    // The path is a format for the local file, while the key is the name under which the file's
    // version is stored. Both must refer to the same file.
    struct RequiredFile {
        const wchar_t* path;
        const wchar_t* key;
    };
    static const RequiredFile kRequired[] = {
        {L"%s\\SYS\\SET\\QX.ui", L"SYS/SET/QX.ui"},
        {L"%s\\SYS\\DLL\\QXQuote.dll", L"SYS/DLL/QXQuote.dll"},
        {L"%s\\SYS\\DLL\\PQTrade.dll", L"SYS/DLL/PQTrade.dll"},
    };
    bool missing = false;
    for (const RequiredFile& file : kRequired) {
        CString path;
        path.Format(file.path, GetAppFolder().GetString());
        // A plug-in's Windows name stands for its Linux library in the same
        // folder, the file the loader will open.
        if (path.Right(4).CompareNoCase(L".dll") == 0) {
            path =
                CString(platform::FromUtf8(platform::LinuxLibraryFile(platform::ResolvePath(path))).c_str());
        }
        if (!PathFileExists(path)) {
            // Overwriting the stored version makes it differ from the listed one, so
            // StatePatchFile fetches the file again when it next meets the entry.
            WriteFileListVersion(file.key, kNoTimestamp);
            missing = true;
        }
    }
    if (!missing) {
        return;
    }
    // Replaces the State_AlertCondition that StatePatchFile has just set, so the run ends as
    // failed. The list's timestamp is emptied too, as the files on disk no longer match it.
    m_nErrorType = PatchError_RequiredFileMissing;
    m_nState = State_End;
    WriteVerTimestamp(CString());
    PatchLog(L"檔案不存在，請重新啟動", L'E');
    ShowFailure(L"檔案不存在，請重新啟動", kBoxError, 410);
}

void CDuiHandlerPatch::StatePatchFile() {
    RZB::PatchFileList& list = GetPatchFileList();
    // One entry is handled per tick, which lets the bar and the notes update between files.
    if (m_nListIndex >= list.files.GetSize()) {
        // The list's timestamp is stored once the index has passed the last entry, so a run broken
        // off halfway does not record the list as complete.
        if (!list.files.IsEmpty()) {
            WriteVerTimestamp(list.ver);
        }
        // The next state is set before CheckRequiredFiles, which may replace it with State_End.
        // The index goes back to 0 here because StateTreeFile uses the same one for its own list.
        m_nState = State_AlertCondition;
        m_nListIndex = 0;
        CheckRequiredFiles();
        return;
    }
    const RZB::PatchFileList::FileInfo& entry = list.files[m_nListIndex];
    // A file whose stored version equals the listed one is skipped without a download. After a
    // broken run this lets the next one pass over the files already fetched.
    if (ReadFileListVersion(entry.name) == entry.ver) {
        ++m_nListIndex;
        return;
    }
    CString folderPart;
    CString file;
    SplitUpdatePath(entry.name, folderPart, file);
    CString error;
    bool downloaded = false;
    const RZB::_RZB& record = *TheRecord();
    if (record.cdn.IsEmpty() || m_nDownloadBaseIndex >= record.cdn.GetSize()) {
        error = L"no download base";
    } else {
        // The entry is checked for a plain server name and written under its
        // folder; its version is recorded on success.
        downloaded = DownloadListedFile(record.cdn[m_nDownloadBaseIndex], list.path, entry, error);
    }
    CString line;
    if (downloaded) {
        // The version is written after the download, so a failed file keeps its old one and is
        // tried again later. Resetting the prompt count gives the next failing file its full
        // number of retries.
        WriteFileListVersion(entry.name, entry.ver);
        line.Format(L"更新 %s", file.GetString());
        AddPatchNote(line);
        m_nRetryPrompts = 0;
        ++m_nListIndex;
        return;
    }
    CString masked;
    masked.Format(L"(%s)", MaskedDownloadBase(m_nDownloadBaseIndex).GetString());
    error += masked;
    PatchLog(error, L'E');
    line.Format(L"更新 %s失敗", file.GetString());
    AddPatchNote(line);
    m_nErrorType = PatchError_FileDownload;
    m_nState = State_End;
    CString message;
    message.Format(L"%s\r\n檔案更新伺服器 %s 錯誤類型(%d)", MakePatchTimeText().GetString(), line.GetString(),
                   PatchError_FileDownload);
    PatchLog(message, L'E');
    // The index stays where it is, so a retry fetches the same entry. If the user declines, or no
    // questions are left, State_End and the error type set above remain.
    if (OfferRetry(message, L"\n是否重新下載更新?", 410)) {
        m_nErrorType = PatchError_None;
        m_nState = State_PatchFile;
    }
    // Comes after the log lines, which have to name the base that failed. A retry then goes to the
    // next server in the list.
    AdvanceDownloadBase();
}

void CDuiHandlerPatch::LoadSavedAlertConditions() {
    LoadSavedAlertCondition();
    // A null value removes the key, so no stored version remains to vouch for the saved conditions
    // now in use.
    WritePrivateProfileStringW(L"AlertSetting", L"Condition_Version", nullptr, UpdateNotePath());
}

void CDuiHandlerPatch::StateAlertCondition() {
    int status = 0;
    CString text;
    if (!PollStage(&StageAlertConditionProc, status, text)) {
        return;
    }
    // Failure here does not stop the start-up: the conditions saved earlier are loaded and the run
    // continues as after a success.
    if (status != StageStatus::Done) {
        AddPatchNote(L"獲取警示設定條件失敗");
        LoadSavedAlertConditions();
    }
    m_nState = State_JumpPoint;
}

void CDuiHandlerPatch::StateJumpPoint() {
    int status = 0;
    CString text;
    if (!PollStage(&StageJumpPointProc, status, text)) {
        return;
    }
    if (status == StageStatus::Done) {
        m_nRetryPrompts = 0;
        // The announcement stages run for this edition's product id.
        m_nState = TheRecord()->pid == L"ZEP" ? State_Announcement : State_ProductTree;
        return;
    }
    // Unlike the connection stages this one offers no retry, and the box is followed by the failed
    // ending.
    m_nErrorType = PatchError_JumpPoint;
    m_nState = State_End;
    AddPatchNote(L"取得跳動點失敗");
    ShowFailure(text, kBoxError, 480);
}

void CDuiHandlerPatch::StateAnnouncement() {
    int status = 0;
    CString text;
    // The outcome is not looked at. A failed announcement is logged by its stage callback and the
    // run goes on.
    if (PollStage(&StageAnnouncementProc, status, text)) {
        m_nState = State_AnnouncementList;
    }
}

void CDuiHandlerPatch::StateAnnouncementList() {
    int status = 0;
    CString text;
    if (PollStage(&StageAnnouncementListProc, status, text)) {
        m_nState = State_ProductTree;
    }
}

void CDuiHandlerPatch::CheckTreeFiles() {
    bool missing = false;
    for (const auto& [key, value] : ReadAATreeVersions()) {
        // Entries with an empty value are passed over. Since a missing file gets its value emptied
        // below, the calls on later ticks do not report it again.
        if (key.Find(L".tree") < 0 || value.IsEmpty()) {
            continue;
        }
        CString path;
        path.Format(L"%s\\DAT\\TREE\\%s", GetAppFolder().GetString(), key.GetString());
        if (!PathFileExists(path)) {
            // An empty version cannot match a listed one, so StateTreeFile downloads the file when
            // it comes to that entry.
            WriteServerIniValue(L"AATreeVerInfo", key, L"", UpdateNotePath());
            CString line;
            line.Format(L"商品檔%s異常不存在", key.GetString());
            PatchLog(line, L'M');
            missing = true;
        }
    }
    if (missing) {
        // One missing file is enough to reset the timestamp of the whole tree, as the set on disk
        // is no longer complete.
        WriteAATreeTimestamp(kNoTimestamp);
        PatchLog(L"重新下載商品檔", L'M');
    }
}

void CDuiHandlerPatch::TreeFailurePrompt(const CString& text, const CString& logLine) {
    StopTick();
    const CString stored = ReadAATreeTimestamp();
    // A stored timestamp means that an earlier run brought a complete tree, so the user may go on
    // with it. An empty one converts to 0 and counts as none, as does the all-zero mark left by
    // CheckTreeFiles.
    if (stored != kNoTimestamp && _wtoi(stored.GetString()) != 0) {
        if (ShowBox(L"取得新商品檔失敗，將影響新上市櫃商品分類查詢\n原有服務不受影響，是否仍要登入使用?",
                    kBoxYesNo, 380, L"25,40,-25,-40", L"middle") == kAnswerYes) {
            // The state stays State_End. Clearing the error type is what makes RunEndTimer close
            // with OK, so a yes skips the remaining stages but still lets the user in.
            m_nErrorType = PatchError_None;
        }
    } else {
        PatchLog(text, L'E');
        ShowBox(text, kBoxError, 340);
    }
    PatchLog(logLine, L'E');
    StartTick();
}

void CDuiHandlerPatch::StateProductTree() {
    // Runs before PollStage, so the versions and the timestamp have been corrected before the
    // first tick starts the request. It is repeated on the ticks that wait for the answer.
    CheckTreeFiles();
    int status = 0;
    CString text;
    if (!PollStage(&StageAATreeProc, status, text)) {
        return;
    }
    if (status == StageStatus::Done) {
        m_nState = State_TreeFile;
        return;
    }
    AddPatchNote(L"檔案更新伺服器商品下載 伺服器連線失敗");
    m_nErrorType = PatchError_ProductTree;
    m_nState = State_End;
    TreeFailurePrompt(text, L"檔案更新伺服器商品下載 伺服器連線失敗");
}

void CDuiHandlerPatch::StateTreeFile() {
    RZB::AATreeList& list = GetAATreeList();
    // Relies on StatePatchFile having set the index back to 0; the states in between do not touch
    // it.
    if (m_nListIndex >= list.entries.GetSize()) {
        if (!list.entries.IsEmpty()) {
            // Old tree files are removed after the whole list has been passed, and not at all for
            // an empty list, which gives nothing to compare them with.
            WriteAATreeTimestamp(list.timestamp);
            RemoveObsoleteTreeFiles();
        }
        m_nState = State_TvChannels;
        return;
    }
    const auto& entry = list.entries[m_nListIndex];
    if (ReadAATreeFileVersion(entry.fileName) == entry.ver) {
        ++m_nListIndex;
        return;
    }
    // The part after the last "/" names the local file, so "a/b.tree" is saved as "b.tree" in
    // DAT\TREE. A name without "/" is used whole.
    const int slash = entry.fileName.ReverseFind(L'/');
    const CString file = slash >= 0 ? entry.fileName.Mid(slash + 1) : entry.fileName;
    CString folder;
    folder.Format(L"%s\\DAT\\TREE", GetAppFolder().GetString());
    const RZB::_RZB& record = *TheRecord();
    CString error;
    bool downloaded = false;
    if (record.cdn.IsEmpty() || m_nDownloadBaseIndex >= record.cdn.GetSize()) {
        error = L"no download base";
    } else if (!IsPlainServerFileName(file)) {
        error = L"refused server file name";
    } else {
        // The address takes the full listed name, including its folders, after the base and the
        // list's path.
        CString address;
        address.Format(L"%s%s%s", record.cdn[m_nDownloadBaseIndex].GetString(), list.path.GetString(),
                       entry.fileName.GetString());
        downloaded = CUpdateHttp::DownloadFile(address, folder, file, error);
    }
    CString line;
    if (downloaded) {
        WriteServerIniValue(L"AATreeVerInfo", entry.fileName, entry.ver, UpdateNotePath());
        line.Format(L"更新 %s", file.GetString());
        AddPatchNote(line);
        ++m_nListIndex;
        return;
    }
    CString masked;
    masked.Format(L"(%s)", MaskedDownloadBase(m_nDownloadBaseIndex).GetString());
    error += masked;
    PatchLog(error, L'E');
    line.Format(L"更新 %s失敗", file.GetString());
    AddPatchNote(line);
    // One failed file ends the stage, and the rest of the list is not fetched. The list's
    // timestamp stays unwritten, while the versions of files already fetched remain and let a
    // later run skip them.
    m_nErrorType = PatchError_TreeFileDownload;
    m_nState = State_End;
    CString message;
    message.Format(L"%s\r\n檔案更新伺服器 %s 錯誤類型(%d)", MakePatchTimeText().GetString(), line.GetString(),
                   PatchError_TreeFileDownload);
    TreeFailurePrompt(message, line);
    AdvanceDownloadBase();
    ++m_nListIndex;
}

void CDuiHandlerPatch::StateTvChannels() {
    // The channel request exists for TCP, so a REST run goes straight to the end.
    if (UseRestTransport()) {
        m_nState = State_End;
        return;
    }
    int status = 0;
    CString text;
    // Success and failure lead to the same state, because the channels are not needed to start the
    // program.
    if (PollStage(&StageTvChannelsProc, status, text)) {
        m_nState = State_End;
    }
}

void CDuiHandlerPatch::StateRelaunch() {
    const CString name = UpdateExecutableName(TheRecord()->url);
    CString program;
    program.Format(L"%s\\%s", GetAppFolder().GetString(), name.GetString());
    // The new program is started by its path with no shell in between.
    const std::string path = platform::ResolvePath(program);
    ::chmod(path.c_str(), 0755);
    // The argument list holds just the path of the program and the terminating null, so options
    // given to this process are not passed on.
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closes descriptors from 3 upwards in the new process. It keeps standard input, output and
    // error but does not inherit open sockets and files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, with 0 for success. A failure is logged, and
    // this process ends all the same.
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0) {
        PatchLog(L"relaunch failed: " + program, L'E');
    }
    posix_spawn_file_actions_destroy(&actions);
    // Ends the process at once, without destructors or exit handlers. Nothing after the call to
    // this state in RunState is reached.
    _exit(0);
}

void CDuiHandlerPatch::StateEnd() {
    // The closing is left to a second timer so that the last note and the full bar can be seen.
    // State_Ended has no case in RunState, so further ticks do not start that timer again.
    StartEndTimer();
    AddPatchNote(L"更新結束");
    m_nState = State_Ended;
}

void CDuiHandlerPatch::RunEndTimer() {
    CDlgBase* dialog = Dialog();
    // The error type alone decides the result: OK when it is PatchError_None, otherwise No after a
    // final message.
    if (m_nErrorType == PatchError_None) {
        DuiSystem::RemoveDuiTimer(static_cast<UINT>(m_nEndTimerId));
        m_nEndTimerId = 0;
        if (dialog) {
            dialog->DoOK();
        }
        return;
    }
    // Both timers are removed before the box opens, since its message loop could otherwise deliver
    // another end event and open a second box.
    DuiSystem::RemoveDuiTimerByName(kTickTimerName);
    DuiSystem::RemoveDuiTimerByName(kEndTimerName);
    m_nTimerId = 0;
    m_nEndTimerId = 0;
    ShowBox(L"更新失敗 離開程式", kBoxError);
    if (dialog) {
        dialog->DoNo();
    }
}

// ---- The stage callbacks (one-shot timer threads) --------------------------------------

void CALLBACK CDuiHandlerPatch::StageCreateInfoManagerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    RunStage(
        user, [] { return CreateManagerWithAttempts(&CreateInfoServerManager); },
        [] {
            CString text;
            text.Format(L"%s\r\n初始化連線失敗 離開程式", MakePatchTimeText().GetString());
            return StageFailure{0, text};
        });
}

void CALLBACK CDuiHandlerPatch::StageCreateMemberManagerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR,
                                                             DWORD_PTR) {
    RunStage(
        user, [] { return CreateManagerWithAttempts(&CreateMemberServerManager); },
        [] {
            CString text;
            text.Format(L"%s\r\n初始化會員中心連線失敗 離開程式", MakePatchTimeText().GetString());
            return StageFailure{0, text};
        });
}

void CALLBACK CDuiHandlerPatch::StageServerInfoProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    // These strings live on the timer thread's stack. The request fills them and the failure
    // lambda reads them, both before RunStage returns.
    CString code;
    CString connectionError;
    RunStage(
        user, [&] { return RunStageWithRetry([&] { return TCPRZBGetServerInfo(code, connectionError); }); },
        [&] {
            CString text;
            text.Format(L"檔案更新伺服器連線發生錯誤 錯誤類型(%d) 錯誤代碼(%s)", PatchError_ServerInfo,
                        code.GetString());
            // The connection error goes to the log, while the box shows the shorter text without
            // it.
            PatchLog(WithConnectionError(text, connectionError), L'E');
            return StageFailure{PatchError_ServerInfo, text};
        });
}

void CALLBACK CDuiHandlerPatch::StageFileListProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    CString code;
    CString connectionError;
    RunStage(
        user,
        [&] {
            // The TCP request goes through RunStageWithRetry, whereas the REST request is called
            // once here. connectionError stays empty over REST, so nothing is added to the log
            // line.
            return UseRestTransport()
                       ? HttpGetFileList(code)
                       : RunStageWithRetry([&] { return TCPRZBGetFileList(code, connectionError); });
        },
        [&] {
            CString text;
            text.Format(L"%s\r\n檔案更新伺服器連線發生錯誤 \n錯誤類型(%d) 錯誤代碼(%s)",
                        MakePatchTimeText().GetString(), PatchError_FileList, code.GetString());
            PatchLog(WithConnectionError(text, connectionError), L'E');
            return StageFailure{PatchError_FileList, text};
        });
}

void CALLBACK CDuiHandlerPatch::StageAlertConditionProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    CString code;
    CString connectionError;
    RunStage(
        user,
        [&] {
            return UseRestTransport()
                       ? HttpGetAlert(code, connectionError)
                       : RunStageWithRetry([&] { return TCPRZBGetAlertCondition(code, connectionError); });
        },
        [&] {
            CString text;
            text.Format(L"%s\r\n獲取警示設定條件失敗 \n錯誤代碼(%s) 連線錯誤代碼(%s)",
                        MakePatchTimeText().GetString(), code.GetString(), connectionError.GetString());
            // The text is for the log; StateAlertCondition looks at the status and shows its own
            // note.
            PatchLog(text, L'E');
            return StageFailure{0, text};
        });
}

void CALLBACK CDuiHandlerPatch::StageAATreeProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    CString code;
    CString connectionError;
    RunStage(
        user,
        [&] {
            return UseRestTransport()
                       ? HttpGetTree(code)
                       : RunStageWithRetry([&] { return TCPRZBGetAATree(code, connectionError); });
        },
        [&] {
            CString text;
            text.Format(L"%s\r\n檔案更新伺服器商品下載發生錯誤 \n錯誤類型(%d) 錯誤代碼(%s)",
                        MakePatchTimeText().GetString(), PatchError_ProductTree, code.GetString());
            // Not logged here: the text goes back to StateProductTree, whose TreeFailurePrompt
            // logs it if there is no earlier tree to fall back on.
            return StageFailure{PatchError_ProductTree, WithConnectionError(text, connectionError)};
        });
}

void CALLBACK CDuiHandlerPatch::StageJumpPointProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    CString code;
    CString connectionError;
    CString failedKind;
    RunStage(
        user,
        [&] {
            if (!UseRestTransport()) {
                // Over TCP a single request is made, and failedKind stays empty, so the error text
                // names no market.
                return RunStageWithRetry([&] { return TCPTPGetJumpPoint(L"S", code, connectionError); });
            }
            struct Kind {
                const wchar_t* kind;
                const wchar_t* name;
            };
            static const Kind kKinds[] = {{L"S", L"證券"}, {L"F", L"期貨"}, {L"O", L"選擇權"}};
            // REST asks for the three kinds in turn and stops at the first failure, remembering
            // its name for the message. If "F" fails, "O" is not requested.
            for (const Kind& kind : kKinds) {
                if (!HttpGetJumpPoint(kind.kind, code)) {
                    failedKind = kind.name;
                    return false;
                }
            }
            return true;
        },
        [&] {
            CString text;
            text.Format(L"%s\r\n更新%s跳動點發生錯誤 \n錯誤類型(%d) 錯誤代碼(%s)",
                        MakePatchTimeText().GetString(), failedKind.GetString(), PatchError_JumpPoint,
                        code.GetString());
            // Added before logging, so the log and the box show the same text, unlike in the file
            // list stage.
            text = WithConnectionError(text, connectionError);
            PatchLog(text, L'E');
            return StageFailure{PatchError_JumpPoint, text};
        });
}

void CALLBACK CDuiHandlerPatch::StageAnnouncementProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    CString errorText;
    RunStage(
        user, [&] { return RunStageWithRetry([&] { return TCPRZBGetAnnouncement(errorText); }); },
        [&] {
            CString text;
            text.Format(L"取得公告1發生錯誤 錯誤代碼(%s)", errorText.GetString());
            PatchLog(WithConnectionError(text, errorText), L'E');
            return StageFailure{0, text};
        });
}

void CALLBACK CDuiHandlerPatch::StageAnnouncementListProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    CString errorText;
    RunStage(
        user, [&] { return RunStageWithRetry([&] { return TCPRZBGetAnnouncementList(errorText); }); },
        [&] {
            const CString text = L"取得公告2發生錯誤 錯誤代碼()";
            PatchLog(WithConnectionError(text, errorText), L'E');
            return StageFailure{0, text};
        });
}

void CALLBACK CDuiHandlerPatch::StageTvChannelsProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    CString errorText;
    RunStage(
        user, [&] { return RunStageWithRetry([&] { return TCPRZBGetTvChannels(errorText); }); },
        [&] {
            CString line;
            line.Format(L"獲取TV影音頻道資訊失敗 錯誤代碼:%s", errorText.GetString());
            PatchLog(line, L'E');
            // The text is left empty because StateTvChannels moves on without showing it; the
            // reason is in the log line above.
            return StageFailure{PatchError_TvChannels, CString()};
        });
}
