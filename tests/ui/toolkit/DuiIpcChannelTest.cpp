// The single-instance hand-off: a second process sends the block, the
// running one receives it; anything but a whole block of a peer of the same
// user is refused.

#include "ui/toolkit/DuiIpcChannel.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/string/Encoding.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"
#include "ui/toolkit/DuiIpcMessage.h"
#include "ui/toolkit/DuiIpcReceiver.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// Generous: only a broken channel ever waits this long.
constexpr int kWaitMs = 10000;

// Points XDG_RUNTIME_DIR at a scratch folder for the length of each test, so that the socket path
// worked out by sender and receiver lies in there and no test can reach an instance of the program
// that really runs.
class DuiIpcChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        // The flag keeps "not set" apart from "set but empty", which TearDown has to restore
        // differently. The value is copied into a string because the pointer from getenv may no
        // longer hold after setenv.
        m_hadRuntime = saved != nullptr;
        m_savedRuntime = saved ? saved : "";
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    }
    void TearDown() override {
        if (m_hadRuntime) {
            setenv("XDG_RUNTIME_DIR", m_savedRuntime.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

    // Sends raw bytes as one packet, as a foreign program might.
    static bool SendRaw(const void* bytes, std::size_t size) {
        const std::string path = DuiIpcChannel::SocketPath();
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        const bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                          send(fd, bytes, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
        close(fd);
        return sent;
    }
    // A listening socket polls as readable once a connection waits to be accepted. A timeout (0)
    // and an error (-1) both come out as false.
    static bool WaitForConnection(const DuiIpcReceiver& receiver) {
        pollfd watch{receiver.Descriptor(), POLLIN, 0};
        return poll(&watch, 1, kWaitMs) == 1;
    }
    static DuiIpcMessage Block(const wchar_t* info) {
        DuiIpcMessage block;
        EXPECT_TRUE(DuiIpcMessage::Build(0, 1116, 1, L"ZEP", info, block));
        return block;
    }

    ScratchFolder m_runtime;
    bool m_hadRuntime = false;
    std::string m_savedRuntime;
};

TEST_F(DuiIpcChannelTest, ASecondProcessHandsItsTextToTheFirst) {
    DuiIpcReceiver receiver;
    ASSERT_TRUE(receiver.Listen());
    const std::string path = DuiIpcChannel::SocketPath();
    // Both processes work out the path on their own, so its exact form is part of the agreement
    // between them.
    EXPECT_EQ(path, m_runtime.Path() + "/lumora/DF034858-1608-4147-0604-4A0CD86F6C9F.sock");
    struct stat folder {};
    ASSERT_EQ(stat((m_runtime.Path() + "/lumora").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child inherits the changed environment and so finds the same socket. It must leave by
    // _exit: a return would run the fixture's clean-up and the rest of the tests a second time.
    if (child == 0) {
        const BOOL sent = DuiSystem::SendIpcMessage(0, 1116, 1, L"ZEP", L"stock:2330 台積電");
        _exit(sent ? 0 : 1);
    }
    // The child may not have connected yet, so the test waits here before it asks for the block.
    ASSERT_TRUE(WaitForConnection(receiver));
    DuiIpcMessage block;
    EXPECT_EQ(receiver.Receive(block, kWaitMs), DuiIpcReceiver::Result::Received);
    const std::optional<int> status = testsupport::WaitForChild(child, std::chrono::seconds(30));
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "the sender " << testsupport::DescribeEnd(status);

    EXPECT_EQ(block.GetAppName(), CString(L"ZEP"));
    // The control id 100 and the empty control name are not passed by the caller; the remaining
    // fields carry the arguments in their order, 0, 1116 and 1.
    EXPECT_EQ(block.nControlId, 100);
    EXPECT_EQ(block.GetControlName(), CString());
    EXPECT_EQ(block.uMsg, 0);
    EXPECT_EQ(block.wParam, 1116);
    EXPECT_EQ(block.lParam, 1);
    EXPECT_EQ(block.GetInfo(), CString(L"stock:2330 台積電"));
    // One send makes one connection, so a second look without waiting finds none.
    EXPECT_EQ(receiver.Receive(block, 0), DuiIpcReceiver::Result::NothingPending);
}

// Pins the byte offsets two processes have to agree on: the program name takes 128 units of 2
// bytes (0 to 255), the control id 4 bytes from 256, the control name 64 units from 260, then the
// three numbers at 388, 392 and 396, and the text from 400.
TEST_F(DuiIpcChannelTest, TheBlockKeepsItsLayout) {
    DuiIpcMessage block;
    ASSERT_TRUE(DuiIpcMessage::Build(5, 1116, 1, L"ZEP", L"", block));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
    EXPECT_EQ(std::memcmp(bytes, "Z\0E\0P\0\0\0", 8), 0);
    EXPECT_EQ(bytes[256], 100);
    EXPECT_EQ(bytes[388], 5);
    // The low byte comes first: 1116 is 92 + 4 * 256, so byte 392 holds 92 and byte 393 holds 4.
    EXPECT_EQ(bytes[392] | bytes[393] << 8, 1116);
    EXPECT_EQ(bytes[396], 1);
    for (std::size_t i = 400; i < sizeof(block); ++i) {
        ASSERT_EQ(bytes[i], 0) << i;  // an empty text; every byte not written is zero
    }
}

TEST_F(DuiIpcChannelTest, BlocksThatAreNoBlocksAreRefused) {
    DuiIpcReceiver receiver;
    ASSERT_TRUE(receiver.Listen());
    const DuiIpcMessage good = Block(L"ok");
    // Starts with a complete valid block, so only the extra byte gives it away; a receiver that
    // read just the size of a block would take it.
    std::vector<char> oversized(sizeof(DuiIpcMessage) + 1, 0);
    std::memcpy(oversized.data(), &good, sizeof(good));
    DuiIpcMessage wrongControl = good;
    wrongControl.nControlId = 101;
    DuiIpcMessage notZero = good;
    notZero.nZero = 1;

    struct Case {
        const char* what;
        const void* bytes;
        std::size_t size;
    };
    const Case cases[] = {
        {"one byte more", oversized.data(), oversized.size()},
        {"one byte less", &good, sizeof(good) - 1},
        {"a few bytes", "hello", 5},
        {"another control id", &wrongControl, sizeof(wrongControl)},
        {"a non-zero last field", &notZero, sizeof(notZero)},
    };
    // One receiver takes all the cases in turn, so a refusal must leave it listening for the next
    // sender.
    for (const Case& c : cases) {
        ASSERT_TRUE(SendRaw(c.bytes, c.size)) << c.what;
        DuiIpcMessage block;
        EXPECT_EQ(receiver.Receive(block, kWaitMs), DuiIpcReceiver::Result::Refused) << c.what;
    }
    // The unchanged block is still accepted, which shows that the changes made in the cases caused
    // the refusals.
    ASSERT_TRUE(SendRaw(&good, sizeof(good)));
    DuiIpcMessage block;
    EXPECT_EQ(receiver.Receive(block, kWaitMs), DuiIpcReceiver::Result::Received);
    EXPECT_EQ(block.GetInfo(), CString(L"ok"));
}

TEST_F(DuiIpcChannelTest, UnterminatedTextsAreCutAtTheirField) {
    DuiIpcReceiver receiver;
    ASSERT_TRUE(receiver.Listen());
    DuiIpcMessage block = Block(L"");
    // Fills each field up to its last unit, leaving no terminator. The block is still received,
    // but the getters give one unit less than the field holds: 127 of 128, 63 of 64 and 10239 of
    // 10240.
    std::fill(std::begin(block.szAppName), std::end(block.szAppName), u'A');
    std::fill(std::begin(block.szControlName), std::end(block.szControlName), u'B');
    std::fill(std::begin(block.szInfo), std::end(block.szInfo), u'C');
    ASSERT_TRUE(SendRaw(&block, sizeof(block)));
    DuiIpcMessage received;
    ASSERT_EQ(receiver.Receive(received, kWaitMs), DuiIpcReceiver::Result::Received);
    EXPECT_EQ(received.GetAppName().GetLength(), 127);
    EXPECT_EQ(received.GetControlName().GetLength(), 63);
    EXPECT_EQ(received.GetInfo().GetLength(), 10239);
}

TEST_F(DuiIpcChannelTest, OnlyPeersOfTheSameUserAreAccepted) {
    struct Case {
        pid_t pid;
        uid_t uid;
        gid_t gid;
        uid_t own;
        bool accepted;
    };
    // The user id must equal our own, and even root is refused unless we are root ourselves. The
    // group does not matter, and a process id of 0 is refused although the user matches.
    const Case cases[] = {
        {1234, 1000, 1000, 1000, true},
        {1234, 1000, 0, 1000, true},
        {1234, 1001, 1000, 1000, false},
        {1234, 0, 0, 1000, false},
        {1234, 1000, 1000, 0, false},
        {0, 1000, 1000, 1000, false},
        {1, 0, 0, 0, true},
        {1234, 65534, 65534, 1000, false},
    };
    for (const Case& c : cases) {
        const ucred peer{c.pid, c.uid, c.gid};
        EXPECT_EQ(DuiIpcChannel::IsSameUserPeer(peer, c.own), c.accepted)
            << "pid " << c.pid << " uid " << c.uid << " own " << c.own;
    }
}

TEST_F(DuiIpcChannelTest, TextsThatDoNotFitAreNotSent) {
    DuiIpcReceiver receiver;
    ASSERT_TRUE(receiver.Listen());
    // The terminator needs a unit as well, so 10240 characters are one too many for the text, and
    // 128 one too many for the name. Neither call may leave a connection behind.
    EXPECT_FALSE(DuiSystem::SendIpcMessage(0, 1116, 1, L"ZEP", CString(std::wstring(10240, L'x').c_str())));
    EXPECT_FALSE(DuiSystem::SendIpcMessage(0, 1116, 1, CString(std::wstring(128, L'x').c_str()), L""));
    DuiIpcMessage block;
    EXPECT_EQ(receiver.Receive(block, 0), DuiIpcReceiver::Result::NothingPending);

    // Sender and receiver share this thread, so the send has to succeed before anything is
    // received; if it waited for an answer, it could not get one here.
    EXPECT_TRUE(DuiSystem::SendIpcMessage(0, 1116, 1, L"ZEP", CString(std::wstring(10239, L'x').c_str())));
    ASSERT_TRUE(WaitForConnection(receiver));
    ASSERT_EQ(receiver.Receive(block, kWaitMs), DuiIpcReceiver::Result::Received);
    EXPECT_EQ(block.GetInfo().GetLength(), 10239);
}

TEST_F(DuiIpcChannelTest, NoRunningInstanceMeansNotSent) {
    EXPECT_FALSE(DuiSystem::SendIpcMessage(0, 1116, 1, L"ZEP", L"text"));
}

TEST_F(DuiIpcChannelTest, AStaleSocketIsReplacedALiveOneIsNot) {
    {
        // A socket file whose listener ended without removing it.
        const std::string path = DuiIpcChannel::SocketPath();
        // Closing a bound socket leaves its file behind. The bind also needs the lumora folder,
        // which nothing but SocketPath can have made by now.
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
    }
    DuiIpcReceiver first;
    ASSERT_TRUE(first.Listen());
    DuiIpcReceiver second;
    EXPECT_FALSE(second.Listen());
    EXPECT_EQ(second.Descriptor(), -1);

    // Close has to remove the socket file, which makes room for the second receiver.
    first.Close();
    EXPECT_NE(access(DuiIpcChannel::SocketPath().c_str(), F_OK), 0);
    EXPECT_TRUE(second.Listen());
}

TEST_F(DuiIpcChannelTest, AnUnsafeRuntimeFolderIsNotUsed) {
    ASSERT_EQ(chmod(m_runtime.Path().c_str(), 0700), 0);
    ASSERT_EQ(mkdir((m_runtime.Path() + "/lumora").c_str(), 0755), 0);  // others may enter
    const std::string path = DuiIpcChannel::SocketPath();
    // Searching backwards from position 0 can match only at the start, so npos means that the path
    // does not begin with the runtime folder.
    EXPECT_EQ(path.rfind(m_runtime.Path(), 0), std::string::npos);  // falls back to /tmp/lumora-<uid>
}

}  // namespace
