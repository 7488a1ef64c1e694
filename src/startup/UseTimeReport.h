#pragma once
// The usage-time report: one period of use (start and end, local time as
// "%Y-%m-%d %H:%M:%S") with the member and device identity, sent over REST
// ("v1/useTimeLog") or as member telegram 127; both judge the answer with
// ParseUseTimeResult. A report that was not delivered waits whole in
// USER\UPDATE\UpdateNote.ini [UseTime] "PostJson" and is sent again before
// any newer period.
//
// The member token is a secret: a kept report is stored without it, and the
// signed-in member's token is put back when the kept report is sent again.
//
// Runs on the usage-time timer threads of the application, one upload at a
// time (the application's record lock).

#include <string>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

// A value of the [UseTime] section (empty when absent); values are cut to
// 2047 characters.
CString ReadUseTime(const CString& key);
void WriteUseTime(const CString& key, const CString& value);

// True when the answer means delivered: "code" "00000", or no string "code"
// at all; false for anything that is not JSON (a failed transfer answers
// nothing) and for any other code.
bool ParseUseTimeResult(const std::string& reply);

// The report body of a new period, members in the service's order.
CString MakeUseTimeBody(const CString& start, const CString& end);
// The body as it is kept in "PostJson": the member token emptied.
CString WithoutUseTimeToken(const CString& body);
// A kept body ready to be sent again: an empty token is filled with the
// signed-in member's when the body names that member; anything else is
// returned unchanged.
CString WithUseTimeToken(const CString& body);

// The bound of one upload (the program's HTTP time-out setting); 20 s
// until set.
void SetUseTimeUploadTimeout(UINT milliseconds);

// Sends one report over REST to the entry of tf at tf_index: the pending
// body when there is one (with its own times), else a new body of start and
// end, posted on a session of its own bounded by the upload time-out. True
// when delivered ("PostJson" emptied); false otherwise ("PostJson" = the body
// sent, without its token): a failed transfer and an answer outside 2xx count
// as no answer. Without a usable tf entry nothing is sent, nothing is
// written, and the result is false.
bool HttpUseTimeLog(const CString& start, const CString& end, const CString& pending);
