#pragma once
// CDuiScroll: the common part of the toolkit's own scroll bars. It keeps the
// range, the position, the page and row sizes, the thumb and the two arrow
// buttons; CDuiScrollVertical ("scrollv") and CDuiScrollHorizontal
// ("scrollh") paint them and take the mouse along their axis. Scrolling
// containers own them as children. A bar reports a thumb move to its parent
// as MSG_SCROLL_CHANGE, an end reached as MSG_SCROLL_END, and pushes its
// position into the parent (SyncScrollOffset) whenever it refreshes with
// notification. Whatever moved it, a bar that moved draws its thumb again
// and tells its owner once (OnScrollBarMoved), which shows its content
// where the bar stands. UI thread only.

#include "ui/controls/DuiButton.h"
#include "ui/toolkit/ControlBaseFont.h"

// Control ids of a bar's arrow buttons.
enum ScrollArrowId : UINT {
    SCROLL_ARROW_UP = 1,
    SCROLL_ARROW_DOWN = 2,
    SCROLL_ARROW_LEFT = 3,
    SCROLL_ARROW_RIGHT = 4,
};

class CDuiScroll : public CControlBaseFont {
public:
    CDuiScroll(HWND hWnd, CDuiObject* parent);
    CDuiScroll(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, BOOL visible = TRUE);
    ~CDuiScroll() override;

    static LPCTSTR GetClassNameStatic() { return L"scroll"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"scroll"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Moves the thumb by that many pixels along the bar, kept inside the
    // track; answers the pixels moved.
    virtual int MoveScrollThumb(int pixels);
    // Recomputes the page, the thumb and the active flag; with notify the
    // parent follows the position first. Answers the position.
    virtual int RefreshScrollBar(BOOL notify);

    // The position as given, unclamped; answers 1.
    int SetScrollCurrentPos(int position);
    // An automatic page range is computed again for the new maximum; 1.
    int SetScrollMaxRange(int maximum);
    // A page of 0 makes the bar compute it; a row of 0 keeps the row range; 1.
    int SetScrollPageRange(int page, int row = 0);
    // Moves the position by count rows, clamped to 0 .. maximum (reporting
    // MSG_SCROLL_END when clamped); answers whether the position changed.
    bool ScrollRows(int count);
    // The first (up or left) and second (down or right) arrow's image: a
    // "skin:" name, a resource number ("PNG", then "BMP") or a file. On
    // success the arrows become 14 pixels long.
    HRESULT SetArrowUpImage(const CString& value, BOOL loading = FALSE);
    HRESULT SetArrowDownImage(const CString& value, BOOL loading = FALSE);

    int GetScrollCurrentPos() const { return m_nCurrentPos; }
    int GetScrollMaxRange() const { return m_nMaxRange; }
    int GetScrollPageRange() const { return m_nPageRange; }
    int GetScrollRowRange() const { return m_nRowRange; }
    // Arrow length along the bar; 0 = no arrow buttons. Owners set it before
    // they place the bar.
    int GetArrowLength() const { return m_nArrowLength; }
    void SetArrowLength(int length) { m_nArrowLength = length; }
    BOOL IsScrollActive() const { return m_bActive; }
    BOOL IsHorizontal() const { return m_bHorizontal; }
    // 0 normal, 1 pointer on the thumb, 2 thumb dragged.
    int GetThumbState() const { return m_nThumbState; }
    // In the coordinates of the owning window.
    CRect GetThumbRect() const { return m_rcThumb; }
    CDuiButton* GetArrowUp() const { return m_pArrowUp; }
    CDuiButton* GetArrowDown() const { return m_pArrowDown; }

protected:
    // Along-the-bar geometry: the horizontal bar works on x, the vertical on y.
    int BarStart() const { return m_bHorizontal ? m_rc.left : m_rc.top; }
    int BarEnd() const { return m_bHorizontal ? m_rc.right : m_rc.bottom; }
    int ThumbStart() const { return m_bHorizontal ? m_rcThumb.left : m_rcThumb.top; }
    int ThumbEnd() const { return m_bHorizontal ? m_rcThumb.right : m_rcThumb.bottom; }
    int Along(CPoint point) const { return m_bHorizontal ? point.x : point.y; }
    int TrackLength() const { return BarEnd() - BarStart() - 2 * m_nArrowLength; }
    // The thumb length for the current page range on the current track.
    int ThumbLength() const;
    virtual int MinThumbLength() const { return 100; }
    virtual int TrackInset() const { return 0; }

    void CreateArrows(UINT firstId, UINT secondId);
    CDuiButton* MakeArrow(UINT id);
    HRESULT SetArrowImage(CControlBaseFont* arrow, const CString& value, BOOL loading);
    // SetArrowImage's work: the arrow's image and the arrows' length.
    HRESULT TakeArrowImage(CControlBaseFont* arrow, const CString& value, BOOL loading);
    void ShowArrows(BOOL visible);
    void PlaceArrows();
    // The cell size of the bar image (kept as the frame size).
    void SetCellGrid(int columns, int rows);
    IDuiDialog* OwningDialog() { return GetParentDialog(TRUE); }

    // The mouse along the bar, shared by both forms.
    BOOL PressBar(CPoint point);
    BOOL MoveOverBar(CPoint point);
    BOOL ReleaseBar(CPoint point);
    // When the position is not the one the owner was last told of: the
    // thumb draws again and the owner is told (OnScrollBarMoved).
    void TellOwnerIfMoved();
    // Renders the track (while hovered) and the thumb into the cache.
    void DrawBar(CDC& dc);
    // One track or thumb piece from a column (vertical) or row (horizontal)
    // of cells: two caps and a stretched middle.
    void DrawPiece(const CRect& piece, int cell);

    BOOL m_bHorizontal = FALSE;
    int m_nThumbState = 0;
    BOOL m_bHover = FALSE;
    BOOL m_bActive = FALSE;
    int m_nArrowLength = 0;
    int m_nMaxRange = 400;
    int m_nCurrentPos = 0;
    int m_nPageRange = 0;
    int m_nRowRange = 40;
    CRect m_rcThumb{0, 0, 0, 0};
    BOOL m_bAutoPage = FALSE;
    CDuiButton* m_pArrowUp = nullptr;    // child, owned through the child list
    CDuiButton* m_pArrowDown = nullptr;  // child, owned through the child list
    int m_nDragCoordinate = -1;          // along the bar, while the thumb is dragged
    int m_nToldPosition = 0;             // the position the owner was last told of
};
