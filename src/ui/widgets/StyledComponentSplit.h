#pragma once
// Split values 0 none, 1..10 layouts, 11 the settings glyph.

#include "ui/widgets/StyledComponent.h"

class CStyledComponentSplit : public CStyledComponent {
public:
    static constexpr int kSettingGlyph = 11;
    CStyledComponentSplit(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetSplit(int state) const { return (state >= 0 && state < 4) ? m_split[state] : 0; }

private:
    int m_split[4] = {0, 0, 0, 0};
};
