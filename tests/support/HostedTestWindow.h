#pragma once
// A CWnd child window for tests of controls that host real windows: it
// paints itself in one colour and records the WM_CHAR and WM_CLOSE messages
// it gets. Needs the headless display (a HeadlessTest).

#include <vector>

#include "platform/mfc/Wnd.h"

namespace testsupport {

class HostedTestWindow : public CWnd {
public:
    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // A hidden child of the parent at the rectangle; null handle on failure.
    HostedTestWindow(HWND parent, const RECT& rect, COLORREF colour);
    ~HostedTestWindow() override;

    const std::vector<Seen>& Messages() const { return m_seen; }
    // Counts the objects alive, to show who deletes them.
    static int Alive();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    COLORREF m_colour;
    std::vector<Seen> m_seen;
};

}  // namespace testsupport
