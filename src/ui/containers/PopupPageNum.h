#pragma once
// CPopupPageNum: the grid's page picker. A slider over the pages of a paged
// grid: a track with ticks and page labels and a round thumb showing the
// current page. Pressing, dragging and the wheel pick a page, which goes at
// once to the grid that opened it (event 27). It closes when it loses
// activation, like every popup. UI thread only.

#include "ui/toolkit/DlgPopup.h"

class CDuiGridCtrl;

class CPopupPageNum : public CDlgPopup {
public:
    CPopupPageNum() = default;
    ~CPopupPageNum() override;

    void DrawWindow(CDC& dc, CRect rcClient) override;
    BOOL OnPopupMouseMove(CPoint point) override;
    BOOL OnPopupLButtonDown(CPoint point) override;
    BOOL OnPopupLButtonUp(CPoint point) override;

    // Set by the grid before the window is created.
    void SetPageCount(int count) { m_nPageCount = count; }
    void SetCurrentPage(int page) { m_nCurrentPage = page; }
    int GetPageCount() const { return m_nPageCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    BOOL IsDragging() const { return m_bDragging; }
    CPoint GetTrackStart() const { return m_ptTrackStart; }
    CPoint GetTrackEnd() const { return m_ptTrackEnd; }
    CRect GetThumbRect() const { return m_rcThumb; }
    // The page under an x of the track.
    int PageFromX(int x) const;
    // The grid is going away first: the picker no longer reports to it.
    void ForgetGrid();

protected:
    void OnMouseLeave() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    // Takes a page picked by the user; false when it is the current one.
    BOOL PickPage(int page);

    int m_nPageCount = 1;
    int m_nCurrentPage = 1;
    CPoint m_ptTrackStart{0, 0};
    CPoint m_ptTrackEnd{0, 0};
    BOOL m_bDragging = FALSE;
    CRect m_rcThumb;
};
