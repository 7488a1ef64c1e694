#pragma once
// CControlBaseFont: a control with a title, a font, an alignment and one
// image cut into equal frames side by side. Derived controls draw them; this
// class keeps the settings, loads the image and measures the title.

#include "ui/toolkit/ControlBase.h"

namespace Gdiplus {
class Image;
}

// Alignment flags of GetAlignOffset from the stored alignments.
int ToHorzAlignIndex(int horizontalAlignment);
int ToVertAlignFlag(int verticalAlignment);

class CControlBaseFont : public CControlBase {
public:
    CControlBaseFont(HWND hWnd, CDuiObject* parent);
    CControlBaseFont(HWND hWnd, CDuiObject* parent, UINT id, int left, int top, int right, int bottom,
                     const CString& title, BOOL visible = TRUE, BOOL disabled = FALSE, BOOL response = TRUE,
                     const CString& fontFace = CString(), int fontSize = 14, int fontStyle = 0);
    ~CControlBaseFont() override;

    BOOL IsClassName(LPCTSTR className) override;
    static LPCTSTR GetClassNameStatic() { return L"controlfont"; }
    LPCTSTR GetClassName() override { return L"controlfont"; }
    LPCTSTR GetBaseClassName() override { return L"control"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void RefreshSkin() override;

    virtual void SetTitle(const CString& title);
    virtual void SetTitleText(const CString& title) { m_strTitle = title; }
    virtual CString GetTitle() { return m_strTitle; }
    virtual CString GetSkinName() { return m_strSkinName; }
    virtual void SetAlignment(int horizontal, int vertical);
    virtual void SetAlign(int horizontal);
    virtual void SetVAlign(int vertical);
    virtual void SetFont(const CString& face, int size, int style);
    virtual void SetFontStyle(int style);
    virtual BOOL SetImage(const CString& file);
    virtual BOOL SetImageResource(UINT resourceId, const CString& resourceType);
    virtual HRESULT SetFontByName(const CString& fontName, BOOL loading);
    virtual HRESULT SetTitleMarkup(const CString& text, BOOL loading);
    virtual SIZE MeasureTitle();

    // Sizes the control to its measured title (through "width" and "height").
    void FitSizeToTitle();
    // Takes effect at the next image load; 0 or less counts as 1.
    void SetImageCount(int count) { m_nImagePicCount = count; }

    const CString& GetFontFace() const { return m_strFont; }
    int GetFontSize() const { return m_nFontWidth; }
    int GetFontStyle() const { return m_fontStyle; }
    int GetAlign() const { return m_uAlignment; }
    int GetVAlign() const { return m_uVAlignment; }
    Gdiplus::Image* GetImage() const { return m_pImage; }
    int GetFrameWidth() const { return m_sizeImage.cx; }
    int GetImageHeight() const { return m_sizeImage.cy; }
    int GetImageCount() const { return m_nImagePicCount; }
    bool IsEllipsis() const { return m_bEllipsis; }
    bool IsAutoLineBreak() const { return m_bAutoChangeLine; }

    // Loads an image value after its "skin:" is resolved: a number is an
    // executable resource (PNG, else BMP), anything else a file.
    BOOL LoadImageText(const CString& text);

protected:
    BOOL TakeImage(Gdiplus::Image* image);
    // A load that failed after the old picture went: the repaint a new one
    // asks, and FALSE.
    BOOL ShowImageGone();
    void RepaintIfVisible();

    CString m_strTitle;
    CString m_strFont;
    int m_nFontWidth = 14;
    int m_fontStyle = 0;
    int m_uAlignment = 0;
    int m_uVAlignment = 0;
    Gdiplus::Image* m_pImage = nullptr;
    SIZE m_sizeImage{0, 0};
    int m_nImagePicCount = 4;
    CString m_strSkinName;
    bool m_bEllipsis = false;
    bool m_bAutoChangeLine = false;

private:
    // The font table's entry for the name, without the repaint.
    HRESULT TakeFontByName(const CString& fontName, BOOL loading);
};
