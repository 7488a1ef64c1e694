// Reply texts of the servers as the shell handles them before any caller
// reads them: the UTF-8 text made a string, and the secrets masked before
// the exchange is logged (JSON members, form and query pairs).

#include "FuzzSupport.h"
#include "core/log/LogRedact.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply = fuzzsupport::Bytes(data, size);
    RedactSecrets(reply);
    RedactSecrets(fuzzsupport::Text(data, size));
    return 0;
}
