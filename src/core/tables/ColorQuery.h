#pragma once
// "color.ini": the colour table, one value per theme for every colour id and
// name (design token).
// Line: colour id|theme-1 colour|theme-2 colour|name

#include "core/tables/QueryBase.h"

namespace dbquery {

struct CColorData {
    CString m_strColor1;  // hexadecimal text, theme 1
    CString m_strColor2;  // hexadecimal text, theme 2
    CString m_strName;
};

class CColorQuery : public CQueryBase<CColorData> {
public:
    static constexpr std::size_t kLineFields = 4;

    using CQueryBase::CQueryBase;
    CColorData ParseRecord(FieldQueue& fields) override;
    // The same, from the views of one line (how the manager reads the file).
    CColorData ParseLine(LineFields& fields);

private:
    template <typename Fields>
    CColorData ReadRecord(Fields& fields);
};

}  // namespace dbquery
