#pragma once
// The running instance's end of the hand-off channel (DuiIpcChannel): a
// listening socket whose descriptor the UI thread's loop watches; when it is
// readable, Receive takes one block.

#include <string>

#include "platform/base/WinDef.h"

struct DuiIpcMessage;

class DuiIpcReceiver {
public:
    enum class Result { Received, NothingPending, Refused };

    DuiIpcReceiver() = default;
    ~DuiIpcReceiver();
    DuiIpcReceiver(const DuiIpcReceiver&) = delete;
    DuiIpcReceiver& operator=(const DuiIpcReceiver&) = delete;

    // Creates the socket; a socket file left by an instance that has ended is
    // replaced, one another instance listens on is not.
    bool Listen();
    void Close();
    // The listening descriptor (non-blocking), -1 when not listening.
    int Descriptor() const { return m_fd; }

    // Takes one pending connection and reads its block, waiting at most
    // `timeoutMs` for it. Refused: a peer of another user, a block that is
    // shorter or longer than a block, or one no sender builds.
    Result Receive(DuiIpcMessage& block, DWORD timeoutMs);

private:
    int m_fd = -1;
    std::string m_path;
    unsigned long m_inode = 0;  // of the socket file this object created
};
