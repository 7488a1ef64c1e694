#include "core/tables/UpdateInstructionQuery.h"

namespace dbquery {

CUpdateInstructionData CUpdateInstructionQuery::ParseRecord(FieldQueue& fields) {
    PopField(fields);  // the key
    CUpdateInstructionData record;
    record.m_strField1 = PopFieldString(fields);
    record.m_strField2 = PopFieldString(fields);
    record.m_listField3 = PopFieldList(fields, ';');
    record.m_listField4 = PopFieldList(fields, ';');
    record.m_strField5 = PopFieldString(fields);
    return record;
}

}  // namespace dbquery
