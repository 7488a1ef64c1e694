#pragma once
// CloseDlg: the small window the program shows while it shuts down. It tells
// the user that data is being saved, animates a row of dots every 500 ms,
// and two seconds after it opened starts the exit sequence on a timer
// thread (usage log, exit-time update, behaviour-analysis client, the two
// TCP managers), which may block on the network. When that is done the
// thread posts the final-shutdown message back; the dialog then releases
// what is left on the UI thread and ends itself as cancelled. A dialog
// closed earlier (by its close box) leaves the rest to FinishExit, which
// the closing stage calls however the dialog ended: the exit sequence and
// the final shutdown run whole, and once.

#include <memory>

#include "platform/base/WinDef.h"
#include "platform/mfc/Dialog.h"

class CloseDlg : public CDialog {
public:
    // Timers: the one-shot start of the exit sequence, the repaint tick.
    static constexpr UINT_PTR kTimerStartExit = 1283;
    static constexpr UINT_PTR kTimerRepaint = 1156;
    static constexpr UINT kStartExitMilliseconds = 2000;
    static constexpr UINT kRepaintMilliseconds = 500;
    // Posted by the exit sequence when it has finished: the final shutdown.
    static constexpr UINT kMsgFinalShutdown = 1312;
    // The title band's height and colours, the body colour.
    static constexpr int kTitleHeight = 30;
    static constexpr COLORREF kTitleColor = RGB(0x5B, 0x61, 0x64);
    static constexpr COLORREF kTitleTextColor = RGB(0xE1, 0xE1, 0xE1);
    static constexpr COLORREF kBodyColor = RGB(0xC8, 0xC8, 0xC8);

    CloseDlg();
    ~CloseDlg() override;
    CloseDlg(const CloseDlg&) = delete;
    CloseDlg& operator=(const CloseDlg&) = delete;

    BOOL OnInitDialog() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Repaint ticks since the dialog started.
    int GetTickCounter() const { return m_nTickCounter; }
    // The body text after `ticks` ticks: the two lines and (ticks mod 17) dots.
    static CString BodyText(int ticks);

    // After the dialog ended, whatever ended it: starts the exit sequence
    // when it had not started, waits for its end (handling this thread's
    // messages meanwhile, as the dialog did) and runs the final shutdown
    // when the dialog did not. UI thread.
    void FinishExit();

    // What the exit sequence shares with the dialog; the sequence holds it
    // to its end, however long the dialog object lives.
    struct ExitRun;
    // The exit sequence; the multimedia timer's callback (user data: a heap
    // std::shared_ptr<ExitRun>, which the sequence frees; the closing dialog
    // may go before the sequence ends, and the timer thread never reads it).
    static void CALLBACK ExitSequenceProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                          DWORD_PTR reserved2);

protected:
    void OnTimer(UINT_PTR id) override;
    void OnPaint() override;

private:
    void StartExitSequence();
    // The final shutdown on the UI thread; ends the dialog.
    void FinalShutdown();
    // The process resources the final shutdown releases; only the first
    // call does anything.
    void ReleaseProcessResources();

    int m_nTickCounter = 0;
    std::shared_ptr<ExitRun> m_pExitRun;  // set once the exit sequence started
    bool m_bShutDown = false;             // the final shutdown's releases ran
};
