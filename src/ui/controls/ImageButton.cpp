/*
 * Registers a push button that answers to "imgbtn" as well as to its base class's names; only the
 * values set in its constructor differ, since drawing and mouse handling are inherited.
 */
#include "ui/controls/ImageButton.h"

#include "ui/toolkit/DuiControlFactory.h"

namespace {
DuiControlRegistration<CImageButton> g_imageButtonSlot(DuiControlTable::Builtin);
}  // namespace

CImageButton::CImageButton(HWND hWnd, CDuiObject* parent) : CDuiButton(hWnd, parent) {
    m_enButtonState = enBSNormal;
    m_bTimer = TRUE;
    m_nIndex = 0;
    m_nMaxIndex = 10;
}

BOOL CImageButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"imgbtn") {
        return TRUE;
    }
    return CDuiButton::IsClassName(className);
}
