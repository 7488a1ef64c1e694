// Alert conditions: a reply (telegram 206, REST "v1/getAlert") parsed into
// the process-wide conditions, and the same bytes as the saved file
// AlertCondition.json, loaded as the stage does when the server fails.

#include "FuzzSupport.h"
#include "core/text/JsonText.h"
#include "startup/AlertCondition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzzsupport::Bytes(data, size);
    GetAlertCondition() = RZB::AlertCondition{};
    rapidjson::Document document;
    if (ParseJsonText(document, bytes)) {
        CString code;
        ParseAlertCondition(GetAlertCondition(), document, code);
    }
    GetAlertCondition() = RZB::AlertCondition{};
    fuzzsupport::WriteProgramFile("DAT/AlertCondition/AlertCondition.json", bytes);
    LoadSavedAlertCondition();
    GetAlertCondition() = RZB::AlertCondition{};
    return 0;
}
