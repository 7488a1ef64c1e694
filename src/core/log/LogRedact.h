#pragma once
// Masks secrets in text that is about to be logged: request and reply bodies
// and URLs carry passwords, one-time codes and tokens, which never reach a log.

#include <string>
#include <string_view>

#include "platform/string/String.h"

// Replaces the value of every secret field with "***". Recognised forms: JSON
// members ("key": "value", or a bare number or word, which becomes "***"
// quoted) and form or query pairs (key=value, up to '&', white space or a
// quote), also inside JSON string values. A key is secret, ignoring case, when
// it is "ak" or ends in "pw", "pwd", "password", "passwd", "otp", "token" or
// "secret" ("upw", "access_token", "newPassword"). Other text is unchanged.
std::string RedactSecrets(std::string_view text);
CString RedactSecrets(const CString& text);
