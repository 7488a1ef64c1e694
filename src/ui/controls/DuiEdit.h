#pragma once
// CDuiEdit ("edit"): the toolkit's text field. It paints its frame,
// background, left, right and small images and its text (or the "tip" as a
// hint while empty) itself; only while the user edits does a native edit
// window (CVornelEdit4Dui and its colour kinds) sit over its text rectangle,
// filtering typed characters by the "filter" attribute. Events to the
// parent: 6 mouse on the edit or its small image, 13 key down, 26 pointer
// left the small image, 28 text changed ("edittextchange"). The base of the
// scroll edit, the date field and the combo box. UI thread only.

#include <memory>

#include "core/color/Color.h"
#include "platform/gdi/WinGdi.h"
#include "ui/controls/DuiButton.h"
#include "ui/toolkit/ControlBaseFont.h"

class CVornelEdit4Dui;

namespace Gdiplus {
class Image;
}

enum EditInputFilter {
    FILTER_NONE = 0,
    FILTER_FLOAT_D = 1,       // "floatD": at most 5 integer digits and 2 decimals
    FILTER_NUMBER = 2,        // "number": digits only
    FILTER_SPECIAL_CHAR = 3,  // "specialchar": ASCII letters and digits unless Ctrl is held
    FILTER_TRADE_PRICE = 4,   // "trade_price": at most 5 integer digits and 4 decimals
    FILTER_BYTE_LIMIT = 5,    // the text in the ANSI code page below twice the character limit
    FILTER_AUTO_UPPER = 6,    // "auto_upper": lower-case letters typed as upper case
};

// The control events of the edit family.
enum DuiEditMessage : UINT {
    MSG_EDIT_MOUSE = 6,  // wParam 1 small image, 2 the edit; lParam 1 down, 2 up
    MSG_EDIT_SMALL_IMAGE_LEAVE = 26,
    MSG_EDIT_TEXT_CHANGE = 28,
    MSG_EDIT_SHOWN = 36,
    MSG_EDIT_HIDDEN = 37,
};

// Loads an image value (a "skin:" name, a resource number, or a file) into an
// image strip of the edit family: 4 frames when at least 3 times as wide as
// high, else square frames; one frame of the whole image with `singleFrame`.
// 1 while loading, else 0; E_FAIL when empty, unknown or not loaded.
HRESULT LoadEditStripImage(const CString& value, BOOL loading, int embeddedColorManagement, bool singleFrame,
                           Gdiplus::Image*& image, SIZE& frame, int& count);

class CDuiEdit : public CControlBaseFont {
public:
    CDuiEdit(HWND hWnd, CDuiObject* parent);
    ~CDuiEdit() override;

    static LPCTSTR GetClassNameStatic() { return L"edit"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"edit"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL HitTestRightImage(CPoint point) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    void SetWindowVisible(BOOL visible) override;
    void SetDisable(BOOL disable) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL ClearChildFocus(BOOL focus) override;
    BOOL OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT code, CPoint point, UINT steps) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL EnableEvent(const CString& name) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override;
    void LoadState(const rapidjson::Value& value) override;
    void SetTitleText(const CString& title) override;
    void SetFont(const CString& face, int size, int style) override;

    virtual bool IsEditing();
    // Shows the native edit over the text rectangle, creating it on first use.
    virtual void ShowEditWnd();
    virtual void HideEditWnd();

    HRESULT SetLeftImage(const CString& value, BOOL loading);
    HRESULT SetRightImage(const CString& value, BOOL loading);
    HRESULT SetSmallImage(const CString& value, BOOL loading);
    void SetBackColor(Gdiplus::ARGB color);
    void DestroyEditWnd();

    // ---- What the native edit and the derived controls read ------------------
    CVornelEdit4Dui* GetEditWnd() const { return m_pEdit.get(); }
    EditInputFilter GetInputFilter() const { return m_enFilter; }
    int GetMaxChar() const { return m_nMaxChar; }
    BOOL IsTextChangeEvent() const { return m_bTextChangeEvent; }
    BOOL IsPassword() const { return m_bPassword; }
    BOOL IsMultiLine() const { return m_bMultiLine; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }
    // The native edit's text became the title (no copy back into the window).
    void TakeEditText(const CString& text) { m_strTitle = text; }
    // Called after the native edit's text changed and became the title.
    virtual void OnEditTextChanged();
    BOOL IsActive() const { return m_bIsActive; }
    int GetImageState() const { return m_enImageState; }
    int GetControlState() const { return m_enControlState; }
    const RECT& GetTextRect() const { return m_rcText; }
    CColor& GetTextColor() { return m_clrText; }
    CColor& GetBackColor() { return m_clrBack; }
    BOOL IsBackColorSet() const { return m_bBackColor ? TRUE : FALSE; }
    const CString& GetEditAlign() const { return m_strAlign; }
    SIZE GetSmallImageSize() const { return m_sizeSmallImage; }
    SIZE GetLeftImageSize() const { return m_sizeLeftImage; }

protected:
    // The small image's rectangle in the owning window (empty without one).
    CRect SmallImageRect() const;
    // Loads an image value into one of the three image slots.
    HRESULT LoadEditImage(const CString& value, BOOL loading, Gdiplus::Image*& image, SIZE& frame, int& count,
                          bool smallImage);
    void DrawEditImage(Gdiplus::Graphics& graphics, Gdiplus::Image* image, SIZE frame, int count, int x,
                       int y, int width, int height);
    // The two states at once; whether either changed.
    bool ChangeStates(int imageState, int controlState);
    // The native edit's placement rectangle (step 2 of showing it).
    CRect EditWindowRect();
    // Creates the native edit of the right kind with its style, font and text.
    bool CreateEditWnd(const CRect& rect);
    // Gaining or losing focus with the states of the plain edit.
    BOOL ChangeFocus(BOOL focus, bool evenWhenDisabled);
    void InvalidateControl();

    Gdiplus::Image* m_pLeftImage = nullptr;
    SIZE m_sizeLeftImage{0, 0};
    int m_nLeftImageCount = 0;
    Gdiplus::Image* m_pRightImage = nullptr;
    SIZE m_sizeRightImage{0, 0};
    int m_nRightImageCount = 0;
    Gdiplus::Image* m_pSmallImage = nullptr;
    SIZE m_sizeSmallImage{0, 0};
    BOOL m_bIsSmallImage = FALSE;
    int m_nSmallImageCount = 0;

    BOOL m_bPassword = FALSE;
    BOOL m_bMultiLine = FALSE;
    BOOL m_bWantReturn = TRUE;
    BOOL m_bAutoHScroll = FALSE;
    BOOL m_bAutoVScroll = FALSE;
    BOOL m_bShowHScroll = FALSE;
    BOOL m_bShowVScroll = FALSE;
    BOOL m_bNumber = FALSE;
    BOOL m_bReadOnly = FALSE;
    int m_nMaxChar = -1;
    bool m_bIsActive = false;
    bool m_bDown = false;
    int m_enImageState = enBSNormal;
    int m_enControlState = enBSNormal;
    RECT m_rcText{0, 0, 0, 0};
    bool m_bBackColor = false;
    bool m_bFrameColor = false;
    CColor m_clrBack{static_cast<DWORD>(0xFFFFFFFF)};
    CColor m_clrText{static_cast<DWORD>(0xFF000000)};
    CColor m_clrTooltip{static_cast<DWORD>(0xFFFFFFFF)};
    CColor m_clrFrame{static_cast<DWORD>(0xFFFFFFFF)};
    HFONT m_hFont = nullptr;
    std::unique_ptr<CVornelEdit4Dui> m_pEdit;
    CString m_strAlign;
    EditInputFilter m_enFilter = FILTER_NONE;
    BOOL m_bSmallImageClick = FALSE;
    BOOL m_bTextChangeEvent = FALSE;
    BOOL m_bSelFont = FALSE;
    BOOL m_bSelectAll = TRUE;
    BOOL m_bScrollEdit = FALSE;
};
