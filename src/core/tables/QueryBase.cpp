#include "core/tables/QueryBase.h"

#include <stdexcept>

#include "core/tables/SettingsTableReader.h"
#include "core/text/StringUtil.h"

namespace dbquery {

std::string PopField(FieldQueue& fields) {
    if (fields.empty()) {
        throw std::out_of_range("settings table line has too few fields");
    }
    std::string field = std::move(boost::any_cast<std::string&>(fields.front()));
    fields.pop_front();
    return field;
}

CString PopFieldString(FieldQueue& fields) {
    CString text;
    Utf8ToCString(PopField(fields).c_str(), text);
    return text;
}

bool PopFieldBool(FieldQueue& fields) {
    return TableAtoi(PopField(fields)) > 0;
}

int PopFieldNumber(FieldQueue& fields) {
    return TableAtoi(PopField(fields));
}

}  // namespace dbquery
