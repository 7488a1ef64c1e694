// Usage-time report: the server's answer (telegram 127, REST "v1/useTimeLog")
// judged, and the same bytes as the pending body kept in UpdateNote.ini,
// stripped of and given back its token.

#include "FuzzSupport.h"
#include "startup/UseTimeReport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ParseUseTimeResult(fuzzsupport::Bytes(data, size));
    const CString body = fuzzsupport::Text(data, size);
    WithUseTimeToken(WithoutUseTimeToken(body));
    return 0;
}
