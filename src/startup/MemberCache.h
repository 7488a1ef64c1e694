#pragma once
// The member centre's sign-in caches under "<program folder>\USER\SET": a
// reply cache ("104.ini", "139.ini", "140.ini") holds the last accepted
// sign-in reply, which carries the member's tokens, so it is sealed with
// AES-256-GCM under this installation's own random key ("member.key", owner
// read/write only, made on first use). A user cache ("104u.ini", "139u.ini",
// "140u.ini") records who produced that reply, only as a salted PBKDF2
// digest of the inputs: it can confirm that the same account and password
// are signing in again, and can not give them back.
//
// Called from the sign-in threads, one sign-in at a time.

#include <string>

#include "platform/string/String.h"

// Seals and writes the reply text; false when it could not be written.
bool SaveMemberReplyCache(const CString& text, const CString& name);
// The reply text; empty when missing, unreadable or not sealed by this key.
CString LoadMemberReplyCache(const CString& name);

// Writes the digest of the inputs that produced an accepted reply.
bool SaveMemberUserCache(const CString& inputs, const CString& name);
// True when the stored digest was made from exactly these inputs.
bool MatchMemberUserCache(const CString& inputs, const CString& name);

// A salted PBKDF2 digest of the text as one ASCII line ("pbkdf2-sha256:salt$digest"),
// empty when it could not be made; and whether such a line was made from these inputs.
std::string MakeMemberDigest(const CString& inputs);
bool MatchMemberDigest(const std::string& line, const CString& inputs);
