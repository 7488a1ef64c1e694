#pragma once
// "trade_config.ini": feature switches of the trade side, read together with
// "switch.ini".
// Line: key|feature key|enabled flag|value

#include "core/tables/QueryBase.h"

namespace dbquery {

struct CTradeConfigData {
    CString m_strKey;  // the feature key
    bool m_bEnabled = false;
    CString m_strValue;
};

class CTradeConfigQuery : public CQueryBase<CTradeConfigData> {
public:
    static constexpr std::size_t kLineFields = 4;

    using CQueryBase::CQueryBase;
    CTradeConfigData ParseRecord(FieldQueue& fields) override;
    // The same, from the views of one line (how the manager reads the file).
    CTradeConfigData ParseLine(LineFields& fields);

private:
    template <typename Fields>
    CTradeConfigData ReadRecord(Fields& fields);
};

}  // namespace dbquery
