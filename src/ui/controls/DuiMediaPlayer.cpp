#include "ui/controls/DuiMediaPlayer.h"

#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CDuiMediaPlayer> g_mediaPlayerSlot(DuiControlTable::Builtin);

}  // namespace

BOOL CDuiMediaPlayer::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"mediaplayer") {
        return TRUE;
    }
    return CDuiActiveX::IsClassName(className);
}

int CDuiMediaPlayer::Navigate(const CString& url) {
    if (GetObject() != nullptr && !url.IsEmpty()) {
        m_strUrl = url;
    }
    return 0;
}
