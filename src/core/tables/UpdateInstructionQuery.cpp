#include "core/tables/UpdateInstructionQuery.h"

#include "core/text/StringUtil.h"

namespace dbquery {

CUpdateInstructionData CUpdateInstructionQuery::ParseRecord(FieldQueue& fields) {
    PopField(fields);  // the key
    CUpdateInstructionData record;
    record.m_strField1 = PopFieldString(fields);
    record.m_strField2 = PopFieldString(fields);
    record.m_listField3 = SplitCString(PopFieldString(fields), L";", 0);
    record.m_listField4 = SplitCString(PopFieldString(fields), L";", 0);
    record.m_strField5 = PopFieldString(fields);
    return record;
}

}  // namespace dbquery
