/*
 * Sets the start-up seam that makes the sign-in dialog and hands it pointers to the application's
 * quote and trade blocks, which therefore must outlive the dialog.
 */
#include "app/LoginSeams.h"

#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "mainwnd/TradeLoginDlg.h"

void InstallLoginSeams() {
    GetStartupSeams().createLoginDialog = []() -> CDlgBase* {
        auto* app = dynamic_cast<CQXApp*>(AfxGetApp());
        auto* dialog = new CTradeLoginDlg(CTradeLoginDlg::kTemplateId, nullptr, 1);
        // Without a CQXApp the dialog is still made, only without plug-in blocks.
        if (app != nullptr) {
            dialog->SetPlugins(&app->m_quote, &app->m_trade);
        }
        return dialog;
    };
}
