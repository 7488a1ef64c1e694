#include "core/tables/QueryBase.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "core/tables/SettingsTableReader.h"
#include "core/text/StringUtil.h"
#include "platform/string/Encoding.h"

namespace dbquery {

namespace {

// Boxes of fields already read, each still holding its std::string; bounded,
// since a line has a few dozen fields at most.
constexpr std::size_t kMaxSpareFields = 256;
// The library is linked at start, never opened later, so its thread-local
// storage can use the fast model.
[[gnu::tls_model("initial-exec")]] thread_local std::vector<boost::any> t_spareFields;

std::string& FrontField(FieldQueue& fields) {
    if (fields.empty()) {
        throw std::out_of_range("settings table line has too few fields");
    }
    return boost::any_cast<std::string&>(fields.front());
}

void DropFrontField(FieldQueue& fields) {
    if (t_spareFields.size() < kMaxSpareFields) {
        t_spareFields.push_back(std::move(fields.front()));
    }
    fields.pop_front();
}

}  // namespace

std::string PopField(FieldQueue& fields) {
    std::string field = std::move(FrontField(fields));
    DropFrontField(fields);
    return field;
}

CString PopFieldString(FieldQueue& fields) {
    CString text(platform::FromUtf8(FrontField(fields)));
    DropFrontField(fields);
    return text;
}

bool PopFieldBool(FieldQueue& fields) {
    return PopFieldNumber(fields) > 0;
}

int PopFieldNumber(FieldQueue& fields) {
    const int value = TableAtoi(FrontField(fields));
    DropFrontField(fields);
    return value;
}

void PushField(FieldQueue& fields, std::string_view piece) {
    boost::any box;
    if (!t_spareFields.empty()) {
        box = std::move(t_spareFields.back());
        t_spareFields.pop_back();
    }
    std::string* text = boost::any_cast<std::string>(&box);
    if (!text) {
        box = std::string();
        text = boost::any_cast<std::string>(&box);
    }
    UnescapeTextInto(piece, *text);
    fields.push_back(std::move(box));
}

void ClearFields(FieldQueue& fields) {
    while (!fields.empty()) {
        DropFrontField(fields);
    }
}

}  // namespace dbquery
