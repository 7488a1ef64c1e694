#pragma once
// Fixed tables and process-wide constants shared by several subsystems. The
// tables never change after start; VersionCode is reassigned by the client
// identity and the update finaliser.

#include <map>
#include <vector>

#include "platform/string/String.h"

extern const CString BehaviorActionNames[10];
extern const CString BehaviorActionSources[6];
extern const std::map<int, CString> ServerFunctionNames;
extern const std::map<int, CString> FunctionCategoryNames;

// Server result codes after which a start-up stage falls back to its cached reply.
extern const std::vector<CString> SkipErrorCodes;
// Exact comparison: "80001" matches, " 80001" does not.
bool IsSkipErrorCode(const CString& code);

// The client's version code that the servers receive.
extern CString VersionCode;

// The name under which the toolkit's application message is registered.
inline constexpr const wchar_t* kDuiApplicationMessageName = L"##DUIKIT_APPLICATION##";

// Names of styled components drawn by the clear-text button.
extern const CString StyledComponentMultiply;
extern const CString StyledComponentEllipse;
