#include "core/tables/TradeConfigQuery.h"

namespace dbquery {

CTradeConfigData CTradeConfigQuery::ParseRecord(FieldQueue& fields) {
    PopField(fields);  // the key
    CTradeConfigData record;
    record.m_strKey = PopFieldString(fields);
    record.m_bEnabled = PopFieldBool(fields);
    record.m_strValue = PopFieldString(fields);
    return record;
}

}  // namespace dbquery
