#pragma once
// "debug.ini": the diagnostic switches by name.
// Line: key|name|value

#include <map>

#include "core/tables/QueryBase.h"

namespace dbquery {

struct CDebugData {
    CString m_strName;
    CString m_strValue;
};

class CDebugQuery : public CQueryBase<CDebugData> {
public:
    static constexpr std::size_t kLineFields = 3;

    using CQueryBase::CQueryBase;
    // Also enters the name in the name map unless it is there already, so
    // the first line with a name wins, even when that line's key repeats.
    CDebugData ParseRecord(FieldQueue& fields) override;
    // The same, from the views of one line (how the manager reads the file),
    // between a BeginLoad and the end of that load.
    CDebugData ParseLine(LineFields& fields);
    void BeginLoad();

    // The value of the first line with that name (case-sensitive); empty
    // when no line names it.
    CString GetValue(const CString& name) const;

    // Switch name to value text; survives reloads of the records.
    std::map<CString, CString> m_mapNames;

private:
    // Where the next name of the load in progress is tried first.
    std::map<CString, CString>::iterator m_itNameHint = m_mapNames.end();

    template <typename Fields>
    CDebugData ReadRecord(Fields& fields);
};

}  // namespace dbquery
