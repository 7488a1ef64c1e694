#pragma once
// "update_instruction.ini": update instructions, interpreted by the plug-ins.
// Line: key|field 1|field 2|field 3 (";" list)|field 4 (";" list)|field 5

#include <vector>

#include "core/tables/QueryBase.h"

namespace dbquery {

struct CUpdateInstructionData {
    CString m_strField1;
    CString m_strField2;
    std::vector<CString> m_listField3;  // every ";" piece kept, empty ones too
    std::vector<CString> m_listField4;
    CString m_strField5;
};

class CUpdateInstructionQuery : public CQueryBase<CUpdateInstructionData> {
public:
    static constexpr std::size_t kLineFields = 6;

    using CQueryBase::CQueryBase;
    CUpdateInstructionData ParseRecord(FieldQueue& fields) override;
    // The same, from the views of one line (how the manager reads the file).
    CUpdateInstructionData ParseLine(LineFields& fields);

private:
    template <typename Fields>
    CUpdateInstructionData ReadRecord(Fields& fields);
};

}  // namespace dbquery
