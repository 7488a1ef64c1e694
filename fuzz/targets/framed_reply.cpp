// Replies of the framed-TCP servers as they arrive on the connection:
// headers, bodies plain or under the session key, one after the other. The
// first byte sets how many bytes each read delivers.

#include <memory>
#include <string>

#include "FuzzSocket.h"
#include "FuzzSupport.h"
#include "core/log/LogRedact.h"
#include "net/RZBTcpClient.h"
#include "net/RZBTcpFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    auto socket = std::make_unique<fuzzsupport::InputSocket>(data + 1, size - 1, data[0] % 64 + 1);
    CRZBTcpClient client(std::move(socket), kDefaultFrameMagic, 1u << 20);
    client.SetSessionKey("0123456789abcdef0123456789abcdef");
    for (int reply = 0; reply < 8; ++reply) {
        std::string text;
        if (client.ReceiveReply(text) != RZBTCP_ErrorCode_Success) {
            break;
        }
        RedactSecrets(text);
    }
    return 0;
}
