#pragma once
// Reply reading shared by the framed-TCP and behaviour-analysis connection
// objects: whole headers and bodies out of a socket, and the trimming of a
// reply text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/WinDef.h"

class CBaseSocket;

// Reads exactly count bytes. A read that fails or finds the connection
// closed ends it with 3 (else 0). When firstOfReply is set, the first read
// may take up to replyTimeout (0: the socket's receive time-out) and a
// failure of it is reported on standard output as the program always did.
int ReadFrameBytes(CBaseSocket& socket, std::uint8_t* out, std::size_t count, bool firstOfReply,
                   DWORD replyTimeout);

// Reads a reply body of the length its header gives into body. A length
// above maxLength fails with 3 before anything is read.
int ReadFrameBody(CBaseSocket& socket, std::size_t length, std::size_t maxLength, std::string& body);

// What the first failed read of a reply writes to standard output: the
// failure text and the thread's last error.
void ReportReceiveFailure();

// Removes white space from both ends.
void TrimFrameText(std::string& text);
