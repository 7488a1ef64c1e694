/*
 * Connects the start-up sequence to the main window. One installer fills the seams that create,
 * prepare, run and finish a main dialog; each finds the application through App() when it is
 * called, not when it is installed. Preparing a pass restores the split page that finishing an
 * earlier one saved, so the two must agree on the form of the button name. The behaviour-analysis
 * client is started separately, from the clock's server-time hook.
 */
#include "app/MainWindowSeams.h"

#include <memory>
#include <string>

#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "core/centres/SingletonManager.h"
#include "core/centres/VersionControl.h"
#include "core/log/Log_File.h"
#include "mainwnd/AiBotDlg.h"
#include "mainwnd/MainClock.h"
#include "mainwnd/QXMainDlg.h"
#include "mainwnd/ToolbarSplit.h"
#include "net/BASocketManager.h"
#include "platform/string/Encoding.h"
#include "startup/AlertCondition.h"
#include "startup/ProductTree.h"
#include "ui/toolkit/DuiPanel.h"

namespace {

// Null when there is no application object or it is of another class; the callers test for that
// before using a block.
CQXApp* App() {
    return dynamic_cast<CQXApp*>(AfxGetApp());
}

// The split page of the last session, by replaying a click on its button.
void RestoreToolbarSplit(CDlgBase* mainDialog, int mode) {
    // The last two characters of the saved name choose the page; without a saved name page 01 is
    // used.
    std::string saved;
    if (!LoadToolbarSplitButton(saved)) {
        saved = "toolbar.split.01";
    }
    const CString button(platform::FromAnsi(saved).c_str());
    if (mode == 0) {
        // Mode 0 has real split buttons, so message 2 goes to the button itself; a button the
        // layout lacks leaves the page as it is.
        if (CControlBase* control = mainDialog->GetControl(button)) {
            control->SendMessage(2, 0, 0);
        }
    } else if (mode == 1) {
        // The split button shows the page's icon; the page is restored
        // whether the layout has that button or not.
        CControlBase* split = mainDialog->GetControl(L"dlg.split.btn");
        if (split == nullptr) {
            split = mainDialog->GetBaseControl(L"dlg.split.btn");  // in the title bar
        }
        if (split != nullptr) {
            // "toolbar.split.03" gives the skin "IDB_PC_NAVI_ICON_STYLE03".
            split->SetAttribute(L"skin", L"IDB_PC_NAVI_ICON_STYLE" + button.Right(2), TRUE);
        }
        if (auto* layout = dynamic_cast<CDuiPanel*>(mainDialog->GetControl(L"layout_full"))) {
            CDuiHandler* previous = layout->GetDuiHandler();
            auto handler = std::make_unique<CToolbarSplit>();
            layout->SetDuiHandler(handler.get());
            // The handler gets the button's name and the same code 2 that mode 0 sends. It is
            // destroyed at the end of this block, hence the swap back before that.
            handler->OnDuiMessage(0, button, 2, 0, 0);
            // The panel must not keep the temporary handler.
            layout->RestoreDuiHandler(previous);
        }
    } else if (mode == 2) {
        // Mode 2 has one fixed page and ignores the saved button.
        if (auto* lite = dynamic_cast<CDuiPanel*>(mainDialog->GetControl(L"layout_lite"))) {
            lite->LoadSplitPage(L"view_stkgroup_vertical_lite_mode", CString());
        }
    }
}

}  // namespace

void InstallMainWindowSeams() {
    StartupSeams& seams = GetStartupSeams();
    seams.createMainDialog = [](int mode, bool recreated, const CString& layoutName) -> CDlgBase* {
        CQXApp* app = App();
        if (app == nullptr) {
            return nullptr;
        }
        // The services look the application up at each call and answer null or empty when it is
        // gone, so the main window must cope with both.
        CQXMainDlg::Services services;
        services.quote = &app->m_quote;
        services.trade = &app->m_trade;
        services.timerQueue = [] {
            CQXApp* current = App();
            return current != nullptr ? current->m_hTimerQueue : nullptr;
        };
        // Hands out the address of the handle, not its value, so that the window can store the
        // timer in the application, whose closing stage clears it.
        services.clockTimer = []() -> HANDLE* {
            CQXApp* current = App();
            return current != nullptr ? &current->m_hClockTimer : nullptr;
        };
        services.modeFile = [] {
            CQXApp* current = App();
            return current != nullptr ? current->m_strModeFile : CString();
        };
        services.requestRestart = [] {
            if (CQXApp* current = App()) {
                current->m_bRestart = TRUE;
            }
        };
        services.closeBillboard = [] {
            CQXApp* current = App();
            if (current != nullptr && current->m_pBillboardDlg != nullptr &&
                current->m_pBillboardDlg->GetSafeHwnd() != nullptr) {
                // Posted, not sent: the caller goes on at once and the billboard closes when its
                // message is handled.
                current->m_pBillboardDlg->PostMessage(WM_CLOSE, 0, 0);
            }
        };
        // Services and clock hooks are in place before the dialog is constructed, so its set-up
        // can already use them.
        CQXMainDlg::SetServices(std::move(services));
        CMainClock::Hooks hooks;
        hooks.reloadProducts = [] { RefreshProductTree(nullptr); };
        hooks.writeLog = [](const CString& text) { WriteLogTag(text, L'M'); };
        hooks.serverTimeSynchronised = StartBehaviorAnalysisOnServerTimeSync;
        CMainClock::Instance().SetHooks(hooks);

        auto* dialog = new CQXMainDlg;
        // Mode, recreated flag and layout name must be set before PrepareMainWindow, which builds
        // the window from them; an empty layout name leaves the dialog's own choice.
        dialog->SetMode(mode);
        dialog->SetRecreated(recreated);
        if (!layoutName.IsEmpty()) {
            dialog->SetXmlName(layoutName);
        }
        if (!dialog->PrepareMainWindow()) {
            // Registered with the toolkit: it goes with the toolkit's dialogs.
            return nullptr;
        }
        return dialog;
    };
    seams.createAiBotDialog = [](UINT templateId, CWnd* parent, int activate, int width,
                                 int height) -> CDlgBase* {
        return new CAiBotDlg(templateId, parent, activate, width, height);
    };
    seams.runMainDialog = [](CDlgBase* mainDialog) -> int {
        auto* dialog = dynamic_cast<CQXMainDlg*>(mainDialog);
        if (dialog == nullptr) {
            // A dialog of another class cannot be run here; this code ends the program instead of
            // starting another pass.
            return CQXMainDlg::kExitProgram;
        }
        dialog->ShowWindow(SW_SHOW);
        dialog->RunModalLoop();
        return dialog->GetExitCode();
    };
    seams.prepareMainPass = [](CDlgBase* mainDialog, int mode, bool firstPass) {
        CQXApp* app = App();
        if (app == nullptr || mainDialog == nullptr) {
            return;
        }
        // Must precede RestoreToolbarSplit, which in mode 1 runs a CToolbarSplit handler straight
        // away.
        CToolbarSplit::SetQuotePlugin(&app->m_quote);
        RestoreToolbarSplit(mainDialog, mode);
        // Told once, on the first pass, and only with a loaded trade plug-in that has the
        // function. Posting lets the message wait until a message loop runs.
        if (firstPass && app->m_trade.m_hModule != nullptr && app->m_trade.PQTrade_OnLoginDone != nullptr) {
            mainDialog->PostMessage(WM_TRADE_LOGIN_DONE, 0, 0);
        }
        if (app->m_quote.QXDlg_SetAlertCondition != nullptr) {
            app->m_quote.QXDlg_SetAlertCondition(GetAlertCondition());
        }
    };
    seams.finishMainPass = [](CDlgBase* mainDialog) {
        CQXApp* app = App();
        if (app == nullptr || mainDialog == nullptr) {
            return;
        }
        // Only a layout with a "layout_full" panel has a page to remember; for others the earlier
        // saved button stays.
        auto* layout = dynamic_cast<CDuiPanel*>(mainDialog->GetControl(L"layout_full"));
        if (layout == nullptr) {
            return;
        }
        // The page shown is remembered as its button; no page, no button.
        const CString page = layout->GetLayoutFile();
        // A page file whose name ends in "03" is saved as "toolbar.split.03", the form
        // RestoreToolbarSplit reads back.
        if (page.GetLength() >= 2) {
            SaveToolbarSplitButton("toolbar.split." + platform::ToAnsi(page.Right(2).GetString()));
        }
        if (app->m_quote.QXDlg_SaveLayoutSetting != nullptr) {
            app->m_quote.QXDlg_SaveLayoutSetting(layout);
        }
    };
}

// The client pointer is the once-only guard: while it is set, later synchronisations return here.
// With the feature disabled nothing is created, so the next synchronisation asks again.
void StartBehaviorAnalysisOnServerTimeSync(const CString& serverTimeText) {
    if (g_pBASocketManager != nullptr ||
        !CSingletonManager::GetInstance<CVersionControl>()->IsEnabled(L"behavioranalysis")) {
        return;
    }
    g_pBASocketManager = new CBASocketManager(serverTimeText.Left(8));
    StartBehaviorAnalysisClient();
}
