#pragma once
// "switch.ini": the operator's feature switches.
// Line: key|feature key|enabled flag|value

#include "core/tables/QueryBase.h"

namespace dbquery {

struct CSwitchData {
    CString m_strKey;  // the feature key
    bool m_bEnabled = false;
    CString m_strValue;
};

class CSwitchQuery : public CQueryBase<CSwitchData> {
public:
    static constexpr std::size_t kLineFields = 4;

    using CQueryBase::CQueryBase;
    CSwitchData ParseRecord(FieldQueue& fields) override;
    // The same, from the views of one line (how the manager reads the file).
    CSwitchData ParseLine(LineFields& fields);

private:
    template <typename Fields>
    CSwitchData ReadRecord(Fields& fields);
};

}  // namespace dbquery
