#pragma once
// CStyledComponentMathSymbol: a plus, minus or cross sign (symbols 1 to 3;
// "divided", 4, draws nothing), always 1.6 pixels wide with round caps
// whatever its "pen-width". UI thread only.

#include <memory>

#include "ui/widgets/StyledComponent.h"

class CStyledComponentMathSymbol : public CStyledComponent {
public:
    CStyledComponentMathSymbol(const CString& name, StyledLayoutFunction layout);
    std::unique_ptr<CStyledComponent> Clone() const override {
        return std::make_unique<CStyledComponentMathSymbol>(*this);
    }
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetSymbol(int state) const { return (state >= 0 && state < 4) ? m_symbol[state] : 0; }
    int GetSignPenWidth() const { return m_nSignPenWidth; }

private:
    int m_symbol[4] = {0, 0, 0, 0};
    int m_nSignPenWidth = 2;
};
