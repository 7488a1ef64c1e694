// The dialog as a whole: construction and destruction, the dialog's XML
// attributes, the four control lists with their lookups, and the dispatch of
// the toolkit's own window messages.

#include "ui/toolkit/DlgBase.h"

#include "core/system/AppFolder.h"
#include "core/system/SharedConstants.h"
#include "core/text/StringUtil.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "platform/thread/Thread.h"
#include "platform/window/Imm.h"
#include "platform/window/Message.h"
#include "platform/window/Metrics.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Tests a control, then everything inside it if nested, before moving to the next one. With
// duplicate names the first in this order wins.
CControlBase* FindByName(const std::vector<CControlBase*>& list, const CString& name, bool nested) {
    for (CControlBase* control : list) {
        if (control->GetName() == name) {
            return control;
        }
        if (nested) {
            if (CControlBase* found = control->GetControl(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Searches in the same order as FindByName. The cast makes the comparison unsigned, so a control
// id of -1 matches 0xFFFFFFFF.
CControlBase* FindById(const std::vector<CControlBase*>& list, UINT id, bool nested) {
    for (CControlBase* control : list) {
        if (static_cast<UINT>(control->GetID()) == id) {
            return control;
        }
        if (nested) {
            if (CControlBase* found = control->GetControlById(id)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Text that does not start with a number gives 0, so the switches read through this function need
// digits: "1" turns one on, "true" does not.
int ToInt(const CString& value) {
    return _wtoi(value);
}

// The dialog's colours: the full colour grammar, the decimal
// "red,green,blue[,alpha]" form included (the alpha is not used); the other
// forms as colour references for GDI.
CColorRef DialogColorRef(const CString& value) {
    // The parsed value has red in bits 16 to 23, while a GDI colour has red in the lowest byte, so
    // the parts are taken out and put together again. "255,128,0" thus becomes 0x000080FF.
    if (value.Find(L"id:") < 0 && value.Find(L"key:") < 0 && value.Find(L',') >= 0) {
        const DWORD argb = ParseColorSpec(value, 0).value;
        return CColorRef(
            RGB(static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb)));
    }
    return ParseColorRef(value);
}

}  // namespace

CDlgBase::CDlgBase(UINT templateId, CWnd* parent, int activate)
    : CDialog(templateId, parent),
      m_nIDTemplate(templateId),
      m_dwCreateThreadId(GetCurrentThreadId()),
      m_crlBackTransParent(static_cast<COLORREF>(0)),
      m_crlTransparent(static_cast<COLORREF>(0xFFFFFF)),
      m_bActivate(activate) {
    DuiSystem* ui = DuiSystem::Instance();
    const CString icon = ui->GetSkin(L"IDB_TRAY_ICON");
    if (!icon.IsEmpty()) {
        // As with control pictures, a value without a dot is a resource number and one with a dot
        // is a file.
        if (icon.Find(L'.') < 0) {
            LoadIconResource(static_cast<UINT>(_wtoi(icon)), m_hIcon);
        } else {
            ui->LoadIconFile(icon, m_hIcon);
        }
    }
    m_strSettingsFile = GetAppFolder() + L"\\USER\\SET\\USER_SET.Ini";
    // The size must be filled in before the call, or GetMonitorInfo fails. There is no window yet,
    // hence the null handle.
    m_monitorInfo.cbSize = sizeof(MONITORINFO);
    GetMonitorInfo(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), &m_monitorInfo);
}

CDlgBase::~CDlgBase() {
    // The window goes first, so that no message reaches a half-destroyed
    // dialog.
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
    KillAllTimers();
    if (m_hIcon != nullptr) {
        DestroyIcon(m_hIcon);
        m_hIcon = nullptr;
    }
    // The old bitmap goes back into the memory DC first, because GDI does not delete a bitmap that
    // is still selected into a DC.
    if (m_pOldMemBK != nullptr && m_MemBKDC.GetSafeHdc() != nullptr) {
        m_MemBKDC.SelectObject(m_pOldMemBK);
        m_pOldMemBK = nullptr;
    }
    m_TitleFont.DeleteObject();
    m_Rgn.DeleteObject();
    // The controls outlive the window destroyed above, so messages sent during its destruction
    // still find them.
    DeleteControls();
    delete m_pShadowImage;
    m_pShadowImage = nullptr;
    DuiSystem::UnregisterShownWindow(this);
    if (HasFunc(DLG_FUNC_ONLY_ONE)) {
        DuiSystem::RemoveLiveDialog(this);
    }
}

// Everything that points at controls is cleared before the first one is deleted, so code that runs
// from a control's destructor meets no pointer to a control already gone.
void CDlgBase::DeleteControls() {
    m_damage.Clear();
    m_paintIndex.MarkStale();
    m_pControl = nullptr;
    m_pFocusControl = nullptr;
    m_pCapturedControl = nullptr;
    m_pDragControl = nullptr;
    for (auto* list : {&m_vecControl, &m_vecBaseControl, &m_vecArea, &m_vecBaseArea}) {
        std::vector<CControlBase*> controls;
        // Each list is emptied by the swap before its controls are deleted, so a lookup made
        // during the deletion finds an empty list rather than freed entries.
        controls.swap(*list);
        for (CControlBase* control : controls) {
            delete control;
        }
    }
    for (PendingStackChildren& pending : m_vecPendingStacks) {
        pending.controls.clear();  // handed over to their panel, or never owned
    }
}

// Drops the dialog's loose references to a control that is about to leave. It neither deletes the
// control nor takes it out of the lists; that remains with the caller.
void CDlgBase::ForgetControl(CControlBase* control) {
    m_damage.Forget(control);
    if (m_paintIndex.PlaceOf(control) >= 0) {
        m_paintIndex.MarkStale();  // it leaves the lists
    }
    for (CControlBase** pointer : {&m_pControl, &m_pFocusControl, &m_pCapturedControl, &m_pDragControl}) {
        if (*pointer == control) {
            *pointer = nullptr;
        }
    }
}

// Controls find their dialog by asking each parent for "dlg", so a derived dialog that overrides
// this must still answer to that name.
BOOL CDlgBase::IsClassName(LPCTSTR className) {
    return className != nullptr && CString(className) == L"dlg";
}

// Any answer of the base other than E_FAIL counts as taken and is reported as 1. Of the names
// below, most give 1; "resize" and "img-shadow" give 1 while loading and 0 later; "img-ecm",
// "gravity" and "single-message" give 0. E_FAIL stands for an unknown name or a refused value.
HRESULT CDlgBase::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    if (CDuiObject::SetAttribute(name, value, loading) != E_FAIL) {
        return 1;
    }
    const HRESULT loadingResult = loading ? 1 : 0;
    // Works on a copy, since ParseDuiString writes its result into its argument.
    auto substituted = [&value]() {
        CString text = value;
        ParseDuiString(text);
        return text;
    };

    if (name == L"appwin") {
        m_bAppWin = ToInt(value);
    } else if (name == L"title") {
        m_strTitle = substituted();
    } else if (name == L"width") {
        m_nWidth = ParseLayoutNumber(value);
    } else if (name == L"height") {
        m_nHeight = ParseLayoutNumber(value);
    } else if (name == L"min-width") {
        m_MinSize.cx = ParseLayoutNumber(value);
    } else if (name == L"min-height") {
        m_MinSize.cy = ParseLayoutNumber(value);
    } else if (name == L"Max_width") {
        // Names are compared with their exact case, so this one needs its capital letter, unlike
        // "min-width" above.
        m_nMaxWidth = ParseLayoutNumber(value);
    } else if (name == L"Max_height") {
        m_nMaxHeight = ParseLayoutNumber(value);
    } else if (name == L"resize") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_bChangeSize = ToInt(value);
        // Before the window exists only the flag is stored; afterwards the style of the living
        // window is changed as well.
        if (m_hWnd != nullptr) {
            DWORD style = GetStyle();
            style = (style & ~WS_CAPTION) | 0x060F0008;
            if (!m_bChangeSize) {
                // The thick frame is removed last, so that nothing added in the line above can
                // bring it back when resizing is off.
                style &= ~WS_THICKFRAME;
            }
            SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
        }
        return loadingResult;
    } else if (name == L"frame") {
        m_strFramePicture = substituted();
    } else if (name == L"framesize") {
        m_nFrameSize = ParseLayoutNumber(value);
    } else if (name == L"width-lt") {
        m_nFrameWLT = ParseLayoutNumber(value);
    } else if (name == L"height-lt") {
        m_nFrameHLT = ParseLayoutNumber(value);
    } else if (name == L"width-rb") {
        m_nFrameWRB = ParseLayoutNumber(value);
    } else if (name == L"height-rb") {
        m_nFrameHRB = ParseLayoutNumber(value);
    } else if (name == L"round-radius") {
        m_nRoundRadius = ParseLayoutNumber(value);
    } else if (name == L"bkimg") {
        m_strBkImg = substituted();
    } else if (name == L"crbk") {
        m_crlBackTransParent = DialogColorRef(value);
    } else if (name == L"crtransparent") {
        m_crlTransparent = DialogColorRef(value);
    } else if (name == L"img-ecm") {
        // Used at the moment a picture is loaded, so in markup it has to come before "img-shadow"
        // to have an effect on it.
        m_nImageEcm = ToInt(value);
        return 0;
    } else if (name == L"translucent") {
        m_nBackTranslucent = ToInt(value);
    } else if (name == L"img-shadow") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        CString reference;
        if (!DuiSystem::ResolveImageReference(value, reference)) {
            return E_FAIL;
        }
        if (reference.Find(L'.') < 0) {
            const UINT id = static_cast<UINT>(ToInt(reference));
            // BMP is tried only after PNG failed. If both fail, the earlier shadow picture is
            // still in place, because LoadShadowImageResource replaces it only on success.
            if (!LoadShadowImageResource(id, L"PNG") && !LoadShadowImageResource(id, L"BMP")) {
                return E_FAIL;
            }
        } else {
            // Here the old shadow goes before the load, unlike with a resource, so a file that
            // cannot be loaded leaves the dialog with no shadow picture.
            delete m_pShadowImage;
            m_pShadowImage = nullptr;
            if (DuiSystem::Instance()->LoadImageFile(reference, m_nImageEcm, m_pShadowImage) &&
                m_pShadowImage != nullptr) {
                m_nShadowImageWidth = static_cast<int>(m_pShadowImage->GetWidth());
                m_nShadowImageHeight = static_cast<int>(m_pShadowImage->GetHeight());
            }
        }
        return loadingResult;
    } else if (name == L"shadow-wlt") {
        m_nShadowWLT = ParseLayoutNumber(value);
    } else if (name == L"shadow-hlt") {
        m_nShadowHLT = ParseLayoutNumber(value);
    } else if (name == L"shadow-wrb") {
        m_nShadowWRB = ParseLayoutNumber(value);
    } else if (name == L"shadow-hrb") {
        m_nShadowHRB = ParseLayoutNumber(value);
    } else if (name == L"shadow-size") {
        m_nShadowSize = ParseLayoutNumber(value);
    } else if (name == L"topmost") {
        m_bTopMost = ToInt(value);
    } else if (name == L"wnd-drag") {
        m_bMoveWindow = ToInt(value);
    } else if (name == L"gravity") {
        // Takes "custom" or exactly one digit from 0 to 7: "5" gives 5, while "8" and "12" are
        // refused and the old gravity stays.
        if (value == L"custom") {
            m_nGravity = GRAVITY_CUSTOM;
        } else if (value.GetLength() == 1 && value[0] >= L'0' && value[0] <= L'7') {
            m_nGravity = value[0] - L'0';
        } else {
            return E_FAIL;
        }
        return 0;
    } else if (name == L"autoclose") {
        m_bAutoClose = ToInt(value);
    } else if (name == L"func") {
        return ParseFuncFlags(value, loading);
    } else if (name == L"single-message") {
        m_strSingleMessage = substituted();
        return 0;
    } else if (name == L"combine-dialog") {
        // Any number other than 0 is stored as 1.
        m_bCombineDialog = ToInt(value) != 0 ? 1 : 0;
    } else {
        return E_FAIL;
    }
    return 1;
}

// Loads first and deletes the old picture only when the new one is there, so on FALSE the old
// picture and its measures stay valid together.
BOOL CDlgBase::LoadShadowImageResource(UINT resourceId, const CString& type) {
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, type, m_nImageEcm, image) || image == nullptr) {
        return FALSE;
    }
    delete m_pShadowImage;
    m_pShadowImage = image;
    m_nShadowImageWidth = static_cast<int>(image->GetWidth());
    m_nShadowImageHeight = static_cast<int>(image->GetHeight());
    return TRUE;
}

// ---- Lookups -------------------------------------------------------------------------

CControlBase* CDlgBase::GetBaseControl(const CString& name) {
    // The base lists are searched flat: controls nested inside a base control are not found this
    // way. Controls come before areas.
    CControlBase* found = FindByName(m_vecBaseControl, name, false);
    return found != nullptr ? found : FindByName(m_vecBaseArea, name, false);
}

CControlBase* CDlgBase::GetBaseControlById(UINT id) {
    CControlBase* found = FindById(m_vecBaseControl, id, false);
    return found != nullptr ? found : FindById(m_vecBaseArea, id, false);
}

CControlBase* CDlgBase::GetControl(const CString& name) {
    // Unlike the base lookups, this one goes into nested controls. The whole control tree is
    // searched before any area, so a deeply nested control wins over an area of the same name.
    CControlBase* found = FindByName(m_vecControl, name, true);
    return found != nullptr ? found : FindByName(m_vecArea, name, true);
}

CControlBase* CDlgBase::GetControlById(UINT id) {
    CControlBase* found = FindById(m_vecControl, id, true);
    return found != nullptr ? found : FindById(m_vecArea, id, true);
}

// Compares with the thread that constructed the dialog. A mismatch is only logged, and the caller
// carries on.
void CDlgBase::TestMainThread() {
    if (GetCurrentThreadId() != m_dwCreateThreadId) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"TestMainThread failed");
    }
}

// ---- Message dispatch ----------------------------------------------------------------------

BOOL CDlgBase::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A case that sets the result and returns TRUE ends the handling here, so CDialog and its
    // message map do not see that message; a case that breaks goes on to the end of the method.
    switch (message) {
        case MSG_DLG_SKIN_CHANGE:
            *result = OnSkinChange(wParam, lParam);
            return TRUE;
        case MSG_DLG_RUN_TASK:
            *result = OnRunTask(wParam, lParam);
            return TRUE;
        case MSG_DLG_TRAY_NOTIFY:
            *result = OnTrayNotify(wParam, lParam);
            return TRUE;
        case MSG_DLG_END_DIALOG:
            *result = OnEndDialog(wParam, lParam);
            return TRUE;
        case MSG_DLG_REFRESH_SKIN:
            *result = OnRefreshSkin(wParam, lParam);
            return TRUE;
        case WM_SHOWWINDOW:
            // Not handled by the base dialog: the application's dialog class
            // routes it to OnShowWindow for the window limits.
            *result = Default();
            return TRUE;
        case WM_SYSCOMMAND:
            *result = Default();
            return TRUE;
        case WM_PAINT:
            // Pending repaint requests are served before the paint itself, which then takes its
            // normal way through CDialog.
            ServeRepaintRequests();
            break;
        case WM_CHAR:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_ENDCOMPOSITION:
            // A windowless text control takes typed and composed text
            // itself; otherwise the default processing runs.
            if (m_pFocusControl != nullptr && m_pFocusControl->OnControlTextInput(message, wParam, lParam)) {
                *result = 0;
                return TRUE;
            }
            break;
        default:
            break;
    }
    // The number of a registered message is known only at run time, so it cannot be a case label.
    // It is asked for once and kept; every program that registers the same name in the session
    // gets the same number.
    static const UINT handOffMessage = RegisterWindowMessageW(kDuiApplicationMessageName);
    if (message == handOffMessage) {
        *result = OnIpcMessage(wParam, lParam);
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}
