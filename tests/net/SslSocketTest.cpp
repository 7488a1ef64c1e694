// The TLS socket without a network; its handshakes are in SslSocketNetTest.

#include "net/SslSocket.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/NetProgramFolder.h"

namespace {

// Create succeeds without any connection, but until a handshake has finished Send must take
// nothing.
TEST(SslSocketTest, RefusesToSendBeforeTheHandshake) {
    NetProgramFolder folder;
    CSslSocket socket;
    ASSERT_TRUE(socket.Create());
    const char data[] = "hello";
    EXPECT_EQ(socket.Send(data, 5), 0);
    EXPECT_FALSE(socket.IsSecure());
}

TEST(SslSocketTest, UnreadableCaFileFailsCreate) {
    // The setting names a file that does not exist, and Create must report that itself instead of
    // leaving it to a later Connect.
    NetProgramFolder folder(std::map<std::string, std::string>{{"NET/CA_FILE", "SYS\\SET\\missing-ca.pem"}});
    CSslSocket socket;
    EXPECT_FALSE(socket.Create());
}

}  // namespace
