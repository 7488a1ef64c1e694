#pragma once
// What the toolkit core asks of modules outside it: the feature keys, the
// user's general font, the system's language and version, and the
// executable's resources. Each is one small call, so that the toolkit reads
// the same whichever module answers it.

#include <vector>

#include "platform/base/WinDef.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/string/String.h"

namespace duiexternal {

// Whether a feature key of the feature switches (CVersionControl) is enabled.
// No key is enabled while the switches are not loaded.
bool IsFeatureKeyEnabled(const CString& key);

// The general font face of the user settings (CUserSetting); empty until
// the plug-ins set it.
CString GeneralFontFace();

// The system's default user-interface language as a Windows language id,
// taken from the locale of the session (LC_ALL, LC_MESSAGES, LANG).
LANGID SystemUiLanguage();

// Platform id (1 Windows 9x, 2 NT), major and minor version of the running
// system as the Windows version calls give them; false when unknown.
bool SystemVersion(DWORD& platformId, DWORD& major, DWORD& minor);

// The bytes of a resource of the executable of that type and number; false
// when there is none.
bool ReadExecutableResource(const wchar_t* type, unsigned number, std::vector<BYTE>& bytes);

}  // namespace duiexternal
