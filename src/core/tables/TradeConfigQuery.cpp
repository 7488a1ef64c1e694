/*
 * Reads a trade switch record by popping its fields in column order, with the same code for both
 * field sources.
 */
#include "core/tables/TradeConfigQuery.h"

namespace dbquery {

template <typename Fields>
CTradeConfigData CTradeConfigQuery::ReadRecord(Fields& fields) {
    // Popped and dropped; m_strKey takes the second column.
    PopField(fields);  // the key
    CTradeConfigData record;
    record.m_strKey = PopFieldString(fields);
    record.m_bEnabled = PopFieldBool(fields);
    record.m_strValue = PopFieldString(fields);
    return record;
}

CTradeConfigData CTradeConfigQuery::ParseRecord(FieldQueue& fields) {
    return ReadRecord(fields);
}

CTradeConfigData CTradeConfigQuery::ParseLine(LineFields& fields) {
    return ReadRecord(fields);
}

}  // namespace dbquery
