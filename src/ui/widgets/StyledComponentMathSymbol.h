#pragma once
// Symbols 0 none, 1 plus, 2 minus, 3 multiply, 4 divided (drawn as nothing).

#include "ui/widgets/StyledComponent.h"

class CStyledComponentMathSymbol : public CStyledComponent {
public:
    CStyledComponentMathSymbol(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetSymbol(int state) const { return (state >= 0 && state < 4) ? m_symbol[state] : 0; }
    int GetSignPenWidth() const { return m_nSignPenWidth; }

private:
    int m_symbol[4] = {0, 0, 0, 0};
    int m_nSignPenWidth = 2;
};
