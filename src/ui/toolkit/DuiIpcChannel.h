#pragma once
// The way a second instance hands its block to the running instance: a
// local sequenced-packet socket of this user, in the user's runtime folder
// ($XDG_RUNTIME_DIR/lumora, else /tmp/lumora-<uid>, a folder only the user
// can enter), named after the hand-off block's shared name. One connection
// carries exactly one block. The receiving end accepts only peers of the same
// user and only whole blocks of the one kind a sender builds.

#include <sys/socket.h>
#include <sys/types.h>

#include <string>

#include "platform/base/WinDef.h"

struct DuiIpcMessage;

class DuiIpcChannel {
public:
    // The shared name of the hand-off block.
    static constexpr const char* kBlockName = "DF034858-1608-4147-0604-4A0CD86F6C9F";

    // The socket's path; empty when the user has no private runtime folder.
    static std::string SocketPath();
    // Whether a connected peer runs as the user this process runs as.
    static bool IsSameUserPeer(const ucred& peer, uid_t ownUid);
    // Connects to the running instance and sends the block; false when no
    // instance listens or the block could not be sent within the time.
    static bool Send(const DuiIpcMessage& block, DWORD timeoutMs);
};
