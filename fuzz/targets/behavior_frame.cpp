// Replies of the behaviour-analysis server: the 43-byte header with the
// server's identifiers and a body plain or under AES-GCM. The first byte
// sets how many bytes each read delivers.

#include <memory>
#include <string>
#include <vector>

#include "FuzzSocket.h"
#include "FuzzSupport.h"
#include "net/BATcpClient.h"
#include "net/NetSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    auto socket = std::make_unique<fuzzsupport::InputSocket>(data + 1, size - 1, data[0] % 64 + 1);
    CBATcpClient client(std::move(socket), kDefaultBAFrameMagic, 1u << 20);
    client.SetKey(std::vector<std::uint8_t>(32, 0x5A));
    std::vector<std::uint8_t> idA;
    std::vector<std::uint8_t> idB;
    for (int reply = 0; reply < 8; ++reply) {
        std::string text;
        if (client.ReceiveBAReply(text, idA, idB) != 0) {
            break;
        }
    }
    return 0;
}
