// The application object as the toolkit's dialog builder and resource-load
// callback, and the set-up of the toolkit for the main package.

#include "app/QXApp.h"
#include "app/StartupSeams.h"
#include "core/centres/SingletonManager.h"
#include "mainwnd/QXDlg.h"
#include "mainwnd/RgnDlgBase.h"
#include "platform/string/Numeric.h"
#include "startup/RZB.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/DuiXmlNode.h"

namespace {

// "width" and "height" of a top-level element, later occurrences winning;
// 0 when absent.
void ReadDialogSize(const DuiXmlNode& root, int& width, int& height) {
    width = 0;
    height = 0;
    for (DuiXmlNode attribute = root.FirstAttribute(); attribute.IsValid();
         attribute = attribute.NextAttribute()) {
        const CString name = attribute.Name();
        if (name == L"width") {
            width = _wtoi(attribute.Value());
        } else if (name == L"height") {
            height = _wtoi(attribute.Value());
        }
    }
}

}  // namespace

CDlgBase* CQXApp::CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString& xmlFile,
                                  const CString& xmlContent) {
    DuiXmlDocument document;
    bool loaded = DuiSystem::Instance()->LoadXmlFile(document, xmlFile) != FALSE;
    if (!loaded && !xmlContent.IsEmpty()) {
        loaded = static_cast<bool>(document.LoadText(xmlContent));
    }
    if (loaded) {
        int width = 0;
        int height = 0;
        if (const DuiXmlNode region = document.Child(L"rgn_dlg"); region.IsValid()) {
            ReadDialogSize(region, width, height);
            return new CRgnDlgBase(templateId, parent, activate, width, height);
        }
        if (const DuiXmlNode aiBot = document.Child(L"aibot_dlg"); aiBot.IsValid()) {
            if (const auto& create = GetStartupSeams().createAiBotDialog) {
                ReadDialogSize(aiBot, width, height);
                return create(templateId, parent, activate, width, height);
            }
        }
    }
    return new CQXDlg(templateId, parent, activate);
}

void CQXApp::OnLoadValue(const CString& name, const CString& value) {
    if (name == L"qxquote") {
        m_quote.m_strDllPath = value;
    } else if (name == L"pqtrade") {
        m_trade.m_strDllPath = value;
    } else if (name == L"ntdll") {
        g_strNtdllPath = value;
    }
}

BOOL CQXApp::InitDuiSystem() {
    // The edition code is the product id; it picks the package's overlay.
    const CString edition = CSingletonManager::GetInstance<RZB::_RZB>()->pid;
    DuiSystem::Instance()->Configure(edition, m_hInstance, this, 0, L".\\SYS\\SET\\QX.ui", 1116, 102,
                                     CString());
    m_strPackage = L"SYS\\SET\\QX.ui";
    // Without its package the program has no windows and no plug-in paths.
    if (!DuiSystem::Instance()->HasResourceZip()) {
        ReportBrokenPackage();
        return FALSE;
    }
    DuiSystem::SetDialogBuilder(this);
    DuiRegisterApplicationControls();
    return TRUE;
}
