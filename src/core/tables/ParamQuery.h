#pragma once
// "Param.ini": the operator's parameters, one text value per parameter id.
// Line: parameter id|value

#include "core/tables/QueryBase.h"

namespace dbquery {

struct CParamData {
    CString m_strValue;
};

class CParamQuery : public CQueryBase<CParamData> {
public:
    static constexpr std::size_t kLineFields = 2;

    using CQueryBase::CQueryBase;
    CParamData ParseRecord(FieldQueue& fields) override;
    // The same, from the views of one line (how the manager reads the file).
    CParamData ParseLine(LineFields& fields);

private:
    template <typename Fields>
    CParamData ReadRecord(Fields& fields);
};

}  // namespace dbquery
