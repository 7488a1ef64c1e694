#pragma once
// CAIFortuneZodiac ("ai-zodiac"): the assistant's zodiac wheel. Its picture
// is a wheel of twelve 30-degree sectors, sector 0 straight above the centre
// and the numbers growing clockwise, under a white halo that pulses. A click
// on a sector turns the wheel, 5 degrees every 5 ms, until that sector is on
// top, and reports the sector to the handlers as control message 1 (wParam
// the sector); clicks while it turns are ignored. UI thread only.

#include "ui/controls/DuiPicture.h"
#include "ui/toolkit/DuiTimer.h"

class CAIFortuneZodiac : public CDuiPicture, public CTimer {
public:
    static constexpr UINT kSectorMessage = 1;
    static constexpr int kSectorCount = 12;

    CAIFortuneZodiac(HWND hWnd, CDuiObject* parent);
    ~CAIFortuneZodiac() override;

    static LPCTSTR GetClassNameStatic() { return L"ai-zodiac"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"ai-zodiac"; }
    LPCTSTR GetBaseClassName() override { return L"img"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    // The wheel draws its own turning face, not the picture alone.
    bool CoversItsRectangle() const override { return false; }
    bool MayGoUndrawnUnderCover() const override { return false; }
    BOOL OnControlSetCursor(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    // The 5 ms tick: the halo's pulse and a step of the turn.
    using CDuiPicture::OnTimer;
    void OnTimer(UINT timerId) override;

    // The sector under a point given as its offset from the wheel's centre
    // (y downwards).
    static int SectorFromOffset(int dx, int dy);
    // The turn that brings a sector to the top: positive clockwise.
    static float RotationToTop(int sector);

    float GetWheelAngle() const { return m_fAngle; }
    float GetRotationLeft() const { return m_fRotation; }
    int GetHaloAlpha() const { return m_nHaloAlpha; }
    int GetHaloAlphaStep() const { return m_nHaloAlphaStep; }
    int GetHaloSize() const { return m_nHaloSize; }

private:
    bool IsOnWheel(CPoint point) const;
    void StepHalo();
    void StepRotation();

    int m_nHaloAlpha = 255;
    int m_nHaloAlphaStep = -10;
    int m_nHaloAlphaMax = 255;
    int m_nHaloSize = 200;
    float m_fAngle = 0.0f;
    float m_fRotation = 0.0f;
    float m_fRotationStep = 5.0f;
};
