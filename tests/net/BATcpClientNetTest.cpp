// Reading behaviour-analysis replies from a loopback peer that writes the
// bytes by hand.

#include "net/BATcpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/crypto/CryptoHelper.h"
#include "net/BaseSocket.h"

namespace {

// A fixed 32-byte pattern (1, 8, 15 and so on up to 218) that is the same on each call, so the
// test can encrypt with the key the client was given.
std::vector<std::uint8_t> Key() {
    std::vector<std::uint8_t> key(32);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return key;
}

// Builds the header byte by byte instead of through the client's own structure, so a wrong offset
// in the client shows up as a failure. Numbers are written with the highest byte first: 1201 is
// 0x04B1, so byte 12 holds 0x04 and byte 13 holds 0xB1.
std::string Header(std::uint8_t flag, std::size_t length, std::uint8_t idSeed,
                   const char* magic = "\x10\x24\x33\x1A") {
    std::string header(SBAPacketHeader::kSize, '\0');
    header.replace(0, 4, magic, 4);
    header[7] = 2;
    header[9] = static_cast<char>(flag);
    // In these tests 0 marks a plain body, 1 an encrypted one, and 7 stands for an unknown value.
    header[13] = static_cast<char>(1201 & 0xff);
    header[12] = static_cast<char>(1201 >> 8);
    header[15] = 1;
    // These 23 bytes hold both identifiers, 7 bytes and then 16. Each byte is the seed plus its
    // own position, so with seed 0 the first identifier starts with 16 and the second ends with
    // 38.
    for (std::size_t i = 16; i < 39; ++i)
        header[i] = static_cast<char>(idSeed + i);
    // The length fills bytes 39 to 42, lowest byte last. A length of 100 puts 0x64 in byte 42 and
    // zeros in the other three.
    for (int i = 0; i < 4; ++i)
        header[42 - i] = static_cast<char>((length >> (8 * i)) & 0xff);
    return header;
}

// A client connected to a peer socket the test writes to.
class BATcpClientNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port was left at zero, so the system picks a free one, and getsockname below reads
        // it back for the client to connect to.
        ASSERT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(listen(m_listener, 4), 0);
        socklen_t length = sizeof(address);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        auto socket = std::make_unique<CBaseSocket>();
        ASSERT_TRUE(socket->Create());
        ASSERT_TRUE(socket->Connect(L"127.0.0.1", ntohs(address.sin_port)));
        // Connect could finish before this accept because the listener queues the connection, so a
        // single thread can do both ends.
        m_peer = accept(m_listener, nullptr, nullptr);
        ASSERT_GE(m_peer, 0);
        // The connected socket is moved into the client, so from here on the test reaches it only
        // through m_client.
        m_client = std::make_unique<CBATcpClient>(std::move(socket), kDefaultBAFrameMagic, 1 << 20);
        m_client->SetKey(Key());
    }
    void TearDown() override {
        m_client.reset();
        close(m_peer);
        close(m_listener);
    }
    void Write(const std::string& bytes) {
        ASSERT_EQ(write(m_peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int m_listener = -1;
    int m_peer = -1;
    std::unique_ptr<CBATcpClient> m_client;
};

TEST_F(BATcpClientNetTest, AssemblesASplitHeaderAndKeepsTheFirstIdentifiers) {
    // The blank in front and the line end behind are counted in the body length but must be gone
    // from the text that is returned.
    const std::string body = " {\"code\":\"00000\"}\r\n";
    const std::string frame = Header(0, body.size(), 0) + body;
    std::vector<std::uint8_t> idA;
    std::vector<std::uint8_t> idB;
    std::string text;
    // Twenty bytes end inside the first identifier, so the client has to join two reads before it
    // has a whole header.
    Write(frame.substr(0, 20));
    // The call blocks until the rest of the frame comes, so it runs on a second thread. The test
    // reads text and the identifiers only after get() has returned.
    auto reply = std::async(std::launch::async, [&] { return m_client->ReceiveBAReply(text, idA, idB); });
    // Gives the reader time to take the first part alone, so that the two writes do not arrive as
    // one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Write(frame.substr(20));
    ASSERT_EQ(reply.get(), 0);
    EXPECT_EQ(text, "{\"code\":\"00000\"}");
    ASSERT_EQ(idA.size(), 7u);
    ASSERT_EQ(idB.size(), 16u);
    EXPECT_EQ(idA[0], 16);
    EXPECT_EQ(idB[15], 38);

    // A later reply with other identifiers leaves them as they are.
    Write(Header(0, 2, 100) + "{}");
    // With seed 100 this header's first identifier byte is 116. Finding 16 still in place shows
    // that identifiers already filled in are not overwritten.
    ASSERT_EQ(m_client->ReceiveBAReply(text, idA, idB), 0);
    EXPECT_EQ(text, "{}");
    EXPECT_EQ(idA[0], 16);
    EXPECT_EQ(idB.size(), 16u);
}

TEST_F(BATcpClientNetTest, EncryptedBodiesAndFailures) {
    std::vector<std::uint8_t> sealed;
    ASSERT_EQ(CCryptoHelper::Instance().AesGcmEncrypt("{\"secret\":1}", Key(), sealed), 0);
    const std::string encrypted(sealed.begin(), sealed.end());
    std::vector<std::uint8_t> otherKey = Key();
    // One changed byte makes a different key. AES-GCM checks its tag when decrypting, so the body
    // is rejected as a whole, and the case expects code 4 instead of garbled text.
    otherKey[0] ^= 0xff;
    std::vector<std::uint8_t> wrongSealed;
    ASSERT_EQ(CCryptoHelper::Instance().AesGcmEncrypt("{\"secret\":1}", otherKey, wrongSealed), 0);

    struct SCase {
        const char* name;
        std::string bytes;
        int code;
        const char* text;
    };
    const SCase cases[] = {
        {"encrypted", Header(1, encrypted.size(), 0) + encrypted, 0, "{\"secret\":1}"},
        {"unknown flag", Header(7, 2, 0) + "{}", 0, ""},
        {"wrong key", Header(1, wrongSealed.size(), 0) + std::string(wrongSealed.begin(), wrongSealed.end()),
         4, ""},
        {"wrong magic", Header(0, 2, 0, "\x88\x02\x52\x52") + "{}", 7, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new connection, because a rejected frame can leave unread bytes in the
        // stream that the next case would take for its header. The last SetUp is matched by the
        // TearDown that the test framework calls.
        TearDown();
        SetUp();
        Write(c.bytes);
        std::vector<std::uint8_t> idA;
        std::vector<std::uint8_t> idB;
        // The old content shows that a successful call replaces the text, even for the unknown
        // flag, which returns 0 with an empty text. After a failure the text is not checked.
        std::string text = "old";
        EXPECT_EQ(m_client->ReceiveBAReply(text, idA, idB), c.code);
        if (c.code == 0) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST_F(BATcpClientNetTest, PeerClosingMidBodyIsAReceiveFailure) {
    Write(Header(0, 100, 0) + "{\"partial\":");
    // The header promises 100 bytes and only 11 follow. Closing just the sending side makes the
    // client see the end of the stream, while m_peer stays open for TearDown to close.
    shutdown(m_peer, SHUT_WR);
    std::vector<std::uint8_t> idA;
    std::vector<std::uint8_t> idB;
    std::string text;
    // Code 3 keeps a broken connection apart from a failed decryption (4) and a wrong magic (7).
    EXPECT_EQ(m_client->ReceiveBAReply(text, idA, idB), 3);
}

}  // namespace
