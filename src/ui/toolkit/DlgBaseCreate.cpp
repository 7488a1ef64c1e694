// A dialog becomes a finished toolkit window: its style, its layout, its
// attributes, its base and body controls, the values queued before the
// window existed, its size and place, and its services.

#include <algorithm>
#include <cwchar>
#include <optional>

#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "platform/window/Metrics.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/Dpi.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

// The "shown" timer fires once, after the first paint of the shown window.
constexpr UINT kShownTimerMs = 100;

// The style a toolkit dialog has instead of the template's: no caption, the
// frame and system-menu bits set, a sizing border only when resizable.
DWORD DialogStyle(DWORD style, BOOL resizable) {
    // The sizing border is cleared after the mask is merged in, so a dialog that may not be
    // resized ends without one, whether the template or the mask supplied it.
    style = (style & ~WS_CAPTION) | 0x060F0008;
    if (!resizable) {
        style &= ~WS_THICKFRAME;
    }
    return style;
}

}  // namespace

// Only queues the value. An empty controlName addresses the dialog itself and is read by
// ApplyDialogValues; any other name is looked up by ApplyControlValues. Both run from OnInitDialog
// and keep queue order, so for the same attribute the later entry wins. A value queued after that
// does not reach the existing window by itself.
void CDlgBase::SetControlValue(const CString& controlName, const CString& attribute, const CString& value) {
    m_vecPendingValues.push_back(PendingControlValue{controlName, attribute, value});
}

// The controls wait here as bare pointers until ApplyControlValues finds a stack panel of this
// name and hands them to it.
void CDlgBase::AddStackChildren(const CString& stackName, std::vector<CControlBase*> controls) {
    m_vecPendingStacks.push_back(PendingStackChildren{stackName, std::move(controls)});
}

int CDlgBase::OnCreate(LPCREATESTRUCT create) {
    // The style is replaced before the base class handles creation, so the base handler already
    // sees the window without its caption.
    SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(DialogStyle(GetStyle(), m_bChangeSize)));
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    DuiSystem::RefreshMainDialogHwnd();
    return CDialog::OnCreate(create);
}

void CDlgBase::OnDestroy() {
    KillAllTimers();
    CDialog::OnDestroy();
    if (DuiSystem::GetMainDialogHwnd() == m_hWnd) {
        // The main dialog's window goes: nothing may be posted to it any more.
        DuiSystem::RefreshMainDialogHwnd();
        // The refresh may settle on this same handle again. Only then is it cleared outright; if
        // another window was picked, that choice must stay.
        if (DuiSystem::GetMainDialogHwnd() == m_hWnd) {
            DuiSystem::ClearMainDialogHwnd();
        }
    }
}

// The order here matters: layout attributes, then queued dialog values, then the size, then
// controls, then queued control values. Each step overrides or relies on the one before it, and
// the window stays hidden until all are done.
BOOL CDlgBase::OnInitDialog() {
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // The layout, the dialog's own attributes and its controls with the
    // values queued for them, is one load.
    std::optional<CDuiXmlLoad> load(std::in_place);
    // The layout: a file or layout name first, else the inline text.
    DuiSystem* ui = DuiSystem::Instance();
    DuiXmlDocument document;
    bool haveLayout = !m_strXmlFile.IsEmpty() && ui->LoadXmlFile(document, m_strXmlFile);
    if (!haveLayout && !m_strXmlContent.IsEmpty()) {
        haveLayout = static_cast<bool>(document.LoadText(m_strXmlContent));
    }
    DuiXmlNode root;
    if (haveLayout) {
        // The layout's root element must carry the name in m_strClassName. Otherwise root stays
        // invalid, and the dialog opens with its queued dialog values but with no controls.
        root = document.Child(m_strClassName);
        if (root.IsValid()) {
            Load(root);
            CDuiObject::SetRect(0, 0, m_nWidth, m_nHeight);
        }
    }

    // Runs after Load so that a caller's queued width, title or other attribute beats the one in
    // the layout.
    ApplyDialogValues();
    // A minimum width below 1 counts as "no minimum given": the dialog's size, as it stands before
    // the DPI step below, becomes the minimum in both directions.
    if (m_MinSize.cx < 1) {
        m_MinSize.cx = m_nWidth;
        m_MinSize.cy = m_nHeight;
    }
    SetWindowText(m_strTitle);
    SetDialogFont();
    DpiScaleXY(m_nWidth, m_nHeight);
    const UINT sizeFlags = SWP_NOMOVE | SWP_NOACTIVATE | SWP_HIDEWINDOW;
    // SWP_NOMOVE makes the two zeros meaningless: only size and z-order change here, and
    // ApplyGravity places the window later. The client rectangle is read after this call because
    // the frame picture is created from it.
    SetWindowPos(m_bTopMost ? &wndTopMost : &wndTop, 0, 0, m_nWidth, m_nHeight, sizeFlags);
    CRect client;
    GetClientRect(&client);

    if (root.IsValid()) {
        const DuiXmlNode base = root.Child(L"base");
        if (base.IsValid()) {
            CreateChildControls(base, m_vecBaseControl, m_vecBaseArea);
        }
        // The frame picture is made with the body controls: a layout without
        // a body gets neither.
        if (const DuiXmlNode body = root.Child(L"body"); body.IsValid()) {
            InitBodyControls(client, body);
        }
        // Needs both the base and the body controls in place, since a queued name may belong to
        // either set.
        ApplyControlValues();
    }
    // Ends the load before the window is shown, instead of letting it last until the function
    // returns.
    load.reset();

    // A tool window has no task bar button, so both extended styles are swapped together.
    if (!m_bAppWin) {
        ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    }
    InitBackground();
    ApplyGravity();
    // Placed once already by ApplyGravity; this places it a second time only if the size had to
    // shrink.
    FitToWorkArea();
    ShowWindow(m_bActivate ? SW_SHOW : SW_SHOWNOACTIVATE);
    m_uTimerShown = CTimer::SetTimer(kShownTimerMs, L"shown", FALSE);
    CreateShadow();

    m_uTimerAnimation = CTimer::SetTimer(30, CString(), FALSE);
    m_wndToolTip.Create(this);
    // Set before the handler's OnInit, so code called from there finds the dialog marked as
    // initialised, with its controls, timers and tooltip made.
    m_bInit = TRUE;
    if (m_pDuiHandler != nullptr) {
        m_pDuiHandler->OnInit();
    }
    if (HasFunc(DLG_FUNC_ONLY_ONE)) {
        DuiSystem::AddLiveDialog(this);
    }
    // The result of WM_INITDIALOG: FALSE tells the system not to set the default keyboard focus,
    // which suits a dialog shown without activation.
    return m_bActivate;
}

// A shadow picture takes precedence over a plain shadow size. With neither, no shadow window is
// created at all.
void CDlgBase::CreateShadow() {
    if (m_pShadowImage == nullptr && m_nShadowSize <= 0) {
        return;
    }
    CWndShadow::Initialize(DuiSystem::Instance()->GetInstanceHandle());
    m_Shadow.Create(m_hWnd);
    if (m_pShadowImage != nullptr) {
        m_Shadow.SetImage(m_pShadowImage, m_nShadowWLT, m_nShadowHLT, m_nShadowWRB, m_nShadowHRB);
    } else {
        m_Shadow.SetSize(m_nShadowSize);
    }
    m_Shadow.SetPosition(0, 0);
}

void CDlgBase::SetDialogFont() {
    LOGFONTW font{};
    ::GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    // The face field holds 31 characters and the terminator: a longer
    // default face is cut.
    const CString face = DuiSystem::GetDefaultFont(CString());
    std::wcsncpy(font.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    // wcsncpy writes no terminator when the source fills the whole count, and GetObject has
    // already overwritten the zeroed struct.
    font.lfFaceName[LF_FACESIZE - 1] = L'\0';
    HDC dc = GetDC();
    // Ten points in pixels, negative so that GDI takes it as character height without internal
    // leading. At 96 DPI: -(960) / 72 = -13, the fraction dropped; at 144 DPI: -20.
    font.lfHeight = -(10 * GetDeviceCaps(dc, LOGPIXELSY)) / 72;
    ReleaseDC(dc);
    font.lfWeight = 600;
    // Frees the font of an earlier call, since a CFont that still holds a handle cannot take a new
    // one.
    m_TitleFont.DeleteObject();
    m_TitleFont.CreateFontIndirect(&font);
}

// Shrinks a dialog that is larger than the work area, each direction on its own. With a work area
// of 1366 x 728, a 1500 x 700 dialog becomes 1366 x 700.
void CDlgBase::FitToWorkArea() {
    const CRect work = GetWorkArea(MONITOR_DEFAULTTOPRIMARY);
    // The minimum is lowered first: the size limits would otherwise raise
    // the shrunk window straight back to a minimum wider than the screen.
    m_MinSize.cx = std::min(static_cast<int>(m_MinSize.cx), work.Width());
    m_MinSize.cy = std::min(static_cast<int>(m_MinSize.cy), work.Height());
    if (m_nWidth <= work.Width() && m_nHeight <= work.Height()) {
        return;
    }
    m_nWidth = std::min(m_nWidth, work.Width());
    m_nHeight = std::min(m_nHeight, work.Height());
    SetWindowPos(m_bTopMost ? &wndTopMost : &wndTop, 0, 0, m_nWidth, m_nHeight,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // The earlier placement was worked out for the larger size, so it is done again.
    ApplyGravity();
}

CRect CDlgBase::GetWorkArea(DWORD monitorFlag) const {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfo(MonitorFromWindow(m_hWnd, monitorFlag), &info)) {
        return CRect(info.rcWork);
    }
    // Without monitor data, the primary monitor's work area is used.
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    return CRect(work);
}

// Builds one control for each child element, in document order. Elements with an empty name, or
// for which no control can be created, are skipped without stopping the rest. Controls of class
// "area" go into their own list.
void CDlgBase::CreateChildControls(DuiXmlNode parent, std::vector<CControlBase*>& controls,
                                   std::vector<CControlBase*>& areas) {
    DuiSystem::ForEachXmlChild(parent, [&](DuiXmlNode node) {
        const LPCWSTR tag = node.Name();
        if (tag == nullptr || *tag == L'\0') {
            return;
        }
        CControlBase* control = DuiSystem::CreateControlByName(tag, m_hWnd, this);
        if (control == nullptr) {
            return;
        }
        control->Load(node);
        (control->IsClassName(L"area") ? areas : controls).push_back(control);
        // The paint index has to be marked whenever one of the control lists changes; code that
        // adds controls elsewhere must do the same.
        m_paintIndex.MarkStale();
    });
}

void CDlgBase::InitBodyControls(const CRect& rcClient, DuiXmlNode body) {
    if (!m_strFramePicture.IsEmpty()) {
        CControlBase* frame = CreateFramePicture(rcClient);
        if (frame != nullptr) {
            // The frame picture joins the base areas, not the body's, although it is created in
            // the body step.
            m_vecBaseArea.push_back(frame);
            m_paintIndex.MarkStale();
        }
    }
    if (body.IsValid()) {
        CreateChildControls(body, m_vecControl, m_vecArea);
    }
}

// Reads the queued size without removing it, so ApplyDialogValues still applies it later. Two
// non-zero inputs are left alone. If either is zero, queued values replace both: 0 x 300 with
// "400" and "500" queued gives 400 x 500.
void CDlgBase::TakePendingDialogSize(int& width, int& height) const {
    if (width != 0 && height != 0) {
        return;
    }
    for (const PendingControlValue& pending : m_vecPendingValues) {
        if (!pending.strControlName.IsEmpty()) {
            continue;
        }
        if (pending.strAttribute == L"width") {
            width = ParseLayoutNumber(pending.strValue);
        } else if (pending.strAttribute == L"height") {
            height = ParseLayoutNumber(pending.strValue);
        }
    }
}

void CDlgBase::ApplyDialogValues() {
    for (const PendingControlValue& pending : m_vecPendingValues) {
        if (!pending.strControlName.IsEmpty()) {
            continue;
        }
        const CString& attribute = pending.strAttribute;
        if (attribute == L"width") {
            m_nWidth = ParseLayoutNumber(pending.strValue);
            // The object's rectangle is kept in step with each size change, so later attributes in
            // the queue are set against the current size.
            CDuiObject::SetRect(0, 0, m_nWidth, m_nHeight);
        } else if (attribute == L"height") {
            m_nHeight = ParseLayoutNumber(pending.strValue);
            CDuiObject::SetRect(0, 0, m_nWidth, m_nHeight);
        } else if (attribute == L"min-width") {
            m_MinSize.cx = ParseLayoutNumber(pending.strValue);
        } else if (attribute == L"min-height") {
            m_MinSize.cy = ParseLayoutNumber(pending.strValue);
        } else {
            SetAttribute(attribute, pending.strValue, TRUE);
        }
    }
}

void CDlgBase::ApplyControlValues() {
    for (const PendingControlValue& pending : m_vecPendingValues) {
        if (pending.strControlName.IsEmpty()) {
            continue;
        }
        // Body controls are searched before base controls, so a body control wins when both use
        // the name. Names found in neither are skipped silently.
        CControlBase* control = GetControl(pending.strControlName);
        if (control == nullptr) {
            control = GetBaseControl(pending.strControlName);
        }
        if (control == nullptr) {
            continue;
        }
        if (pending.strAttribute == L"show") {
            // _wtoi gives 0 for text that is not a number, so such a value hides the control.
            control->SetControlVisible(_wtoi(pending.strValue));
        } else if (pending.strAttribute == L"title") {
            if (auto* titled = dynamic_cast<CControlBaseFont*>(control)) {
                titled->SetTitle(pending.strValue);
            } else {
                control->SetAttribute(L"title", pending.strValue, TRUE);
            }
        } else {
            // A combo box takes "value" as its selection by value.
            control->SetAttribute(pending.strAttribute, pending.strValue, TRUE);
        }
    }
    for (PendingStackChildren& pending : m_vecPendingStacks) {
        if (pending.strStackName.IsEmpty()) {
            continue;
        }
        CControlBase* stack = GetControl(pending.strStackName);
        if (stack == nullptr) {
            stack = GetBaseControl(pending.strStackName);
        }
        if (stack == nullptr || !stack->IsClassName(L"stack_panel")) {
            continue;
        }
        for (CControlBase* child : pending.controls) {
            if (child == nullptr) {
                continue;
            }
            // These children were queued before the window existed, so they get its handle and
            // their parent before the stack takes them in.
            child->SetHWND(m_hWnd);
            child->SetParent(stack);
            stack->AddControl(child);
        }
        // Emptied once handed over, so another pass cannot add the same children twice.
        pending.controls.clear();
        stack->OnPositionChange();  // the stack panel lays its children out again
    }
}
