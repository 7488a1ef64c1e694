#pragma once
// CDuiHandlerPatch: the update window "dlg_patch". A 250 ms tick walks the
// start-up stages one state at a time; the network work of a stage runs on a
// one-shot multimedia-timer thread and reports through the stage result
// block, which the next tick reads. Progress is kept as up to eight
// timestamped lines; the window closes with 1 when every stage succeeded and
// with 7 when one failed or the user left.

#include <memory>
#include <vector>

#include "platform/string/String.h"
#include "platform/sync/SrwLock.h"
#include "ui/toolkit/DuiHandler.h"

class CDlgBase;

// The stage result shared by the tick and the stage callbacks. It belongs to
// the handler and to the running callback together, so a callback that
// finishes after the window closed still writes into live memory; `closed`
// tells a callback that has not started its work yet to skip it.
struct StageStatus {
    enum : int { Idle = 0, Running = 999, Done = 1, Failed = -1 };

    SRWLOCK lock = SRWLOCK_INIT;
    int status = Idle;
    CString text;
    int type = 0;
    bool closed = false;  // set by the handler's destructor

    void Set(int newStatus, int newType, const CString& newText);
    void Read(int& outStatus, CString& outText);
    bool IsClosed();
    void Close();
};

// The end code of the update window; also the "錯誤類型" of the stage texts.
enum PatchErrorType : int {
    PatchError_None = 0,
    PatchError_MemberConnection = 2,
    PatchError_RestServerInfo = 3,
    PatchError_ServerInfo = 5,
    PatchError_ExecutableDownload = 6,
    PatchError_FileList = 7,
    PatchError_FileDownload = 8,
    PatchError_TreeFileDownload = 9,
    PatchError_ProductTree = 10,
    PatchError_JumpPoint = 12,
    PatchError_RequiredFileMissing = 13,
    PatchError_TvChannels = 14,
};

class CDuiHandlerPatch : public CDuiHandler {
public:
    CDuiHandlerPatch();
    ~CDuiHandlerPatch() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT controlId, const CString& controlName, UINT message, WPARAM wParam,
                         LPARAM lParam) override;
    void OnTimer(UINT timerId, const CString& timerName) override;

    // Adds a timestamped progress line and shows the last eight.
    void AddPatchNote(const CString& text);

    void SetDialog(CDlgBase* dialog) { m_pDlg = dialog; }
    void SetProductVersion(const CString& version) { m_strProductVersion = version; }

    // The stage callbacks (multimedia-timer form; user data is a heap
    // std::shared_ptr<StageStatus> that the callback takes over).
    static void CALLBACK StageCreateInfoManagerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK StageCreateMemberManagerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK StageServerInfoProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK StageFileListProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK StageAlertConditionProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK StageAATreeProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK StageJumpPointProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK StageAnnouncementProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK StageAnnouncementListProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void CALLBACK StageTvChannelsProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

    static constexpr UINT kTickMilliseconds = 250;
    static constexpr UINT kEndMilliseconds = 1000;
    static constexpr int kMaxLines = 8;
    static constexpr int kManagerCreationAttempts = 5;

private:
    using StageProc = void(CALLBACK*)(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

    CDlgBase* Dialog();
    void RunState();
    // Polls the state's stage: starts it when idle; true with the result
    // when it has finished (the block is reset).
    bool PollStage(StageProc proc, int& status, CString& text);

    void StateCreateInfoManager();
    void StateServerInfoTcp();
    void StateServerInfoRest();
    void StateCreateMemberManager();
    void StateExecutableUpdate();
    void StateFileList();
    void StatePatchFile();
    void StateAlertCondition();
    void StateJumpPoint();
    void StateAnnouncement();
    void StateAnnouncementList();
    void StateProductTree();
    void StateTreeFile();
    void StateTvChannels();
    void StateRelaunch();
    void StateEnd();
    void RunEndTimer();

    bool AskPostponeUpdate(const CString& text);
    void CheckRequiredFiles();
    void CheckTreeFiles();
    void LoadSavedAlertConditions();
    void TreeFailurePrompt(const CString& text, const CString& logLine);
    void AdvanceDownloadBase();
    CString MaskedDownloadBase(int index) const;

    void StartTick();
    void StopTick();
    void StartEndTimer();
    int ShowBox(const CString& text, UINT type, int width = 0, const CString& pos = CString(),
                const CString& valign = CString());
    // Kill the tick, show the box, start the tick again.
    int ShowFailure(const CString& text, UINT type, int width = 0);
    // The retry prompt: true when the user chose to retry.
    bool OfferRetry(const CString& text, const CString& question, int width);
    // The file server could not be reached: the line, the end code and the
    // reconnect prompt; Yes goes back to the retry state.
    void ConnectionFailed(int errorType, int retryState, const CString& text, int width);
    void ShowProgress();

    CDlgBase* m_pDlg = nullptr;
    int m_nTimerId = 0;
    int m_nEndTimerId = 0;
    int m_nState = 0;
    int m_nErrorType = PatchError_None;
    int m_nListIndex = 0;
    std::vector<CString> m_vecLines;
    UINT m_uOneShotTimerId = 0;
    std::shared_ptr<StageStatus> m_pStatus = std::make_shared<StageStatus>();
    CString m_strProductVersion;
    int m_nRetryPrompts = 0;
    int m_nMaxRetryPrompts = 1;
    int m_nDownloadBaseIndex = 0;
};

// Prefixes the local time ("%4d/%02d/%02d %02d:%02d:%02d %s"), keeps the last
// eight lines and writes them, oldest first, to the dialog's text controls
// "PatchNote.Line1" to "PatchNote.Line8" that exist.
void AddProgressLine(std::vector<CString>& lines, CDlgBase* dialog, const CString& text);

// "[%Y-%m-%d %H:%M:%S]" of the local time.
CString MakePatchTimeText();
