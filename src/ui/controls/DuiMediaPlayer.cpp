/*
 * Drives a hosted media player through its interface: loading a URL and switching its user
 * interface with visibility. Both operations do nothing until the player exists.
 */
#include "ui/controls/DuiMediaPlayer.h"

#include "platform/window/Window.h"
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
    IMediaPlayer* player = GetPlayer();
    if (player == nullptr) {
        return 0;
    }
    // The current media is closed even for an empty URL, so navigating to an empty string just
    // stops playback and leaves the remembered URL unchanged. The result is 0 on every path and
    // tells nothing about success.
    player->CloseMedia();
    if (!url.IsEmpty()) {
        m_strUrl = url;
        player->SetURL(ResolveMediaPath(url));
    }
    return 0;
}

void CDuiMediaPlayer::SetWindowVisible(BOOL show) {
    HWND host = GetHostedWindow();
    IMediaPlayer* player = GetPlayer();
    if (host == nullptr || player == nullptr) {
        return;
    }
    if (show) {
        ::ShowWindow(host, SW_SHOW);
        player->SetUiMode(L"full");
    } else {
        player->SetUiMode(L"Invisible");
    }
}
