/*
 * Fills the seams that load, connect and unload the quote and trade plug-ins, all working on the
 * blocks held by the application. The blocks are connected after each successful load, so the
 * later call joins them once both are filled.
 */
#include "app/PluginSeams.h"

#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "net/CheckConnect.h"

void InstallPluginSeams() {
    StartupSeams& seams = GetStartupSeams();
    seams.loadQuotePlugin = [](CQXApp& app) -> BOOL {
        if (!LoadQuotePlugin(app.m_quote, &app)) {
            return FALSE;
        }
        ConnectPlugins(app.m_quote, app.m_trade);
        return TRUE;
    };
    seams.loadTradePlugin = [](CQXApp& app) -> BOOL {
        if (!LoadTradePlugin(app.m_trade)) {
            return FALSE;
        }
        // Set-up comes before the connection, and only after a successful load.
        SetUpTradePlugin(app.m_trade, &app);
        ConnectPlugins(app.m_quote, app.m_trade);
        return TRUE;
    };
    seams.unloadPlugins = [](CQXApp& app) { UnloadPlugins(app.m_quote, app.m_trade); };
    seams.setRZBInfo = []() -> int {
        auto* app = dynamic_cast<CQXApp*>(AfxGetApp());
        // With no quote module loaded its function pointer must not be called; 0 is returned
        // instead.
        if (app == nullptr || app->m_quote.m_hModule == nullptr) {
            return 0;
        }
        return app->m_quote.QXDlg_SetRZBInfo(g_checkConnect);
    };
}
