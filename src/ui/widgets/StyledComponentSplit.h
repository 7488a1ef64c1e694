#pragma once
// CStyledComponentSplit: a window-layout glyph (split values 1 to 10) or the
// settings glyph (11, "setting"), drawn with a one-pixel pen. UI thread only.

#include <memory>

#include "ui/widgets/StyledComponent.h"

class CStyledComponentSplit : public CStyledComponent {
public:
    static constexpr int kSettingGlyph = 11;
    CStyledComponentSplit(const CString& name, StyledLayoutFunction layout);
    std::unique_ptr<CStyledComponent> Clone() const override {
        return std::make_unique<CStyledComponentSplit>(*this);
    }
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetSplit(int state) const { return (state >= 0 && state < 4) ? m_split[state] : 0; }

private:
    int m_split[4] = {0, 0, 0, 0};
};
