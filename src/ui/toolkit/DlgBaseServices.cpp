// Files dropped on a dialog, dragging a function button onto a page or into
// a window of its own, and the dialog's layout state as JSON.

#include <cstdlib>

#include "platform/file/FileSystem.h"
#include "platform/string/Encoding.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Input.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiIpcMessage.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Pixels the pointer must travel before a pressed function button drags.
constexpr int kDragThreshold = 3;

bool HasPictureExtension(const CString& path) {
    const CString extension = path.Right(3).MakeLower();
    return extension == L"bmp" || extension == L"jpg" || extension == L"png";
}

}  // namespace

void CDlgBase::PreSubclassWindow() {
    if (DuiSystem::Instance()->GetConfig(L"enableDragFile") != L"0") {
        DragAcceptFiles(TRUE);
    }
    CDialog::PreSubclassWindow();
}

void CDlgBase::OnDropFiles(HDROP drop) {
    const CString mode = DuiSystem::Instance()->GetConfig(L"enableDragFile");
    POINT point{};
    const bool toControls = DragQueryPoint(drop, &point) && m_pControl != nullptr;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t buffer[MAX_PATH] = {};
        DragQueryFileW(drop, i, buffer, MAX_PATH);
        const CString path(buffer);
        const DWORD attributes = GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            continue;
        }
        if (mode != L"2" && toControls && m_pControl->OnDropFile(CPoint(point), path)) {
            continue;
        }
        if (mode != L"1" && HasPictureExtension(path)) {
            LoadBackgroundFile(path);
            DuiSystem::SetSkinSetting(2, 0, 0, path);
            DuiSystem::ResetAllDialogSkins();
            break;
        }
    }
    DragFinish(drop);
}

// ---- Function-button drag ------------------------------------------------------------------------

void CDlgBase::BeginDragControl(CControlBase* control, const CString& windowXml, const CString& page,
                                const CString& mode, const CString& extra) {
    m_pDragControl = control;
    m_bDragPending = TRUE;
    m_strDragWindowXml = windowXml;
    m_strDragPage = page;
    m_strDragMode = mode;
    m_strDragExtra = extra;
    if (GetCapture() != this) {
        SetCapture();
    }
}

void CDlgBase::TrackItemDrag(UINT flags, CPoint point) {
    if (m_bDragPending && (std::abs(point.x - m_ptPress.x) > kDragThreshold ||
                           std::abs(point.y - m_ptPress.y) > kDragThreshold)) {
        m_bItemDragging = TRUE;
        m_bDragPending = FALSE;
        m_bVisibleRectPending = 1;
    }
    if (!m_bItemDragging) {
        m_ptDrag = CPoint(-1, -1);
        return;
    }
    m_ptDrag = point;
    for (CControlBase* control : m_vecControl) {
        if (control->GetName() != L"layout_full") {
            continue;
        }
        if (m_bVisibleRectPending && control->PtInRect(point)) {
            DuiSystem::CallDuiHandler(0, L"visibleRect", 0, 0, 0);
            control->UpdateControl(TRUE);
            m_bVisibleRectPending = 0;
        }
        control->OnMouseHover(flags, point);
    }
}

void CDlgBase::EndItemDragOnCaptureLoss() {
    if ((m_bItemDragging || m_bDragPending) && m_pDragControl != nullptr) {
        SetCursor(nullptr);
        OnEndDragControl();
    }
}

void CDlgBase::OnEndDragControl() {
    if (DropOnControl(m_ptDrag.x, m_ptDrag.y, m_strDragPage, m_strDragMode) == 0) {
        DuiSystem::ShowDuiDialog(m_strDragWindowXml, this, CString(), FALSE);
    }
    if (m_pDragControl != nullptr) {
        const RECT rect = m_pDragControl->GetRect();
        m_pDragControl->SetRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    m_bItemDragging = FALSE;
    m_bDragPending = FALSE;
    m_pDragControl = nullptr;
    m_strDragPage.Empty();
    m_strDragMode.Empty();
    const std::vector<CControlBase*> controls = m_vecControl;
    for (CControlBase* control : controls) {
        control->OnDragEnd();
        control->UpdateControl(TRUE);
    }
}

LRESULT CDlgBase::DropOnControl(int x, int y, const CString& page, const CString& mode) {
    const CPoint point(x, y);
    for (CControlBase* control : m_vecControl) {
        if (control->IsClassName(L"rect") || !control->PtInRect(point)) {
            continue;
        }
        return control->IsDropTarget() ? control->LoadSplitPage(page, mode)
                                       : control->DropOnSplitTarget(point, page, mode);
    }
    return 0;
}

// ---- Layout state --------------------------------------------------------------------------------

void CDlgBase::SaveLayoutState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) {
    if (!value.IsObject()) {
        value.SetObject();
    }
    const std::string xml = platform::ToUtf8(std::wstring_view(m_strXmlFile.GetString()));
    value.AddMember("xml", rapidjson::Value(xml.c_str(), static_cast<rapidjson::SizeType>(xml.size()), allocator),
                    allocator);
    for (CControlBase* control : m_vecControl) {
        control->SaveState(value, allocator);
    }
    if (m_pDuiHandler != nullptr) {
        rapidjson::Value handler;
        m_pDuiHandler->SaveState(handler, allocator);
        if (handler.IsObject()) {
            value.AddMember("handler", handler, allocator);
        }
    }
}

void CDlgBase::LoadLayoutState(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return;
    }
    for (CControlBase* control : m_vecControl) {
        control->LoadState(value);
    }
    if (m_pDuiHandler != nullptr) {
        const auto handler = value.FindMember("handler");
        if (handler != value.MemberEnd() && handler->value.IsObject()) {
            m_pDuiHandler->LoadState(handler->value);
        }
    }
}

// ---- Single-instance hand-off -----------------------------------------------------------------

LRESULT CDlgBase::OnIpcMessage(WPARAM wParam, LPARAM) {
    DuiSystem* ui = DuiSystem::Instance();
    if (DuiSystem::GetDuiDialog(0) != this || wParam != ui->GetAppResourceId()) {
        return 0;
    }
    DuiIpcMessage block{};
    if (!ui->TakeIpcMessage(block)) {
        return 0;
    }
    const CString appName(platform::FromUtf16(std::u16string_view(block.szAppName)).c_str());
    if (appName != ui->GetConfig(L"appMutex")) {
        return 0;
    }
    const CString controlName(platform::FromUtf16(std::u16string_view(block.szControlName)).c_str());
    DuiSystem::CallDuiHandler(static_cast<UINT>(block.nControlId), controlName, static_cast<UINT>(block.uMsg),
                              static_cast<WPARAM>(block.wParam), reinterpret_cast<LPARAM>(&block));
    return 1;
}
