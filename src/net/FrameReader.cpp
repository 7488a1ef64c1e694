/*
 * Collects whole headers and bodies from a socket that may deliver them in pieces, and trims reply
 * texts. ReadFrameBody checks the length and sizes the buffer, then relies on the loop in
 * ReadFrameBytes.
 */
#include "net/FrameReader.h"

#include <cstdio>

#include "net/BaseSocket.h"
#include "net/RZBTcpFrame.h"
#include "platform/base/LastError.h"
#include "platform/string/Encoding.h"

void ReportReceiveFailure() {
    const std::string text = platform::ToCodePage(L"接受數據失敗：", 950);
    std::fprintf(stdout, "%s%lu\n", text.c_str(), static_cast<unsigned long>(GetLastError()));
    std::fflush(stdout);
}

int ReadFrameBytes(CBaseSocket& socket, std::uint8_t* out, std::size_t count, bool firstOfReply,
                   DWORD replyTimeout) {
    // Kept so that the longer first wait can be undone as soon as that read returns, even if it
    // failed.
    const DWORD ioTimeout = socket.GetReceiveTimeout();
    std::size_t have = 0;
    while (have < count) {
        // The server may think for a while before it answers; once the reply
        // has started, every gap is bounded by the socket's receive time-out.
        const bool waitForReply = firstOfReply && have == 0 && replyTimeout > 0;
        if (waitForReply)
            socket.SetReceiveTimeout(replyTimeout);
        // Asks only for what is still missing: with count 8 and 3 bytes read, the next call
        // requests 5 at offset 3.
        const int n = socket.Receive(out + have, static_cast<int>(count - have), 0);
        if (waitForReply)
            socket.SetReceiveTimeout(ioTimeout);
        if (n <= 0) {
            // A closed connection gives 0 and is not reported; only a negative result is.
            if (n < 0 && firstOfReply && have == 0)
                ReportReceiveFailure();
            return RZBTCP_ErrorCode_Receive;
        }
        have += static_cast<std::size_t>(n);
    }
    return RZBTCP_ErrorCode_Success;
}

void TrimFrameText(std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    // The tail is cut first, because removing the front would shift this position.
    const std::size_t last = text.find_last_not_of(blanks);
    // In place: a reply without blanks around it is not copied.
    text.erase(last + 1);
    text.erase(0, first);
}

int ReadFrameBody(CBaseSocket& socket, std::size_t length, std::size_t maxLength, std::string& body) {
    // Tested before the buffer is sized; body keeps its old content on this failure.
    if (length > maxLength)
        return RZBTCP_ErrorCode_Receive;
    body.assign(length, '\0');
    if (length == 0)
        return RZBTCP_ErrorCode_Success;
    // The header has already started the reply, so no long first wait applies.
    return ReadFrameBytes(socket, reinterpret_cast<std::uint8_t*>(body.data()), length, false, 0);
}
