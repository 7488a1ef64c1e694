#pragma once
// The file-open dialog on an X server: GTK 3's native file chooser
// (GtkFileChooserNative: the desktop portal's chooser where one runs, else
// GTK's own dialog), with the caller's title and filters, kept above its
// owner's window and centred on it. GTK is loaded when the first chooser
// opens; it is initialised once per process (the web engine library shares
// the same GTK) and used on the thread that first used it. The call waits
// for the person while the calling thread's messages keep flowing.

#include <optional>
#include <string>
#include <vector>

#include "platform/display/Display.h"

namespace platform {

class X11FileChooser {
public:
    // One entry of the filter list: its name and its glob patterns.
    struct Filter {
        std::wstring name;
        std::vector<std::wstring> patterns;
    };

    // "name|pattern;pattern|name|pattern" (the dialog's filter string with
    // its separators turned into '|') as filters; patterns are split at ';'.
    static std::vector<Filter> ParseFilters(const std::wstring& joined);
    // A glob that matches names in any letter case, as the Windows dialog
    // does: "*.png" becomes "*.[pP][nN][gG]".
    static std::string AnyCasePattern(const std::wstring& pattern);

    // Shows the chooser on the X server `displayName`, transient for the
    // X window `owner` (0: none), centred on `ownerRect` (else on `workArea`)
    // with its corner inside `workArea`.
    // The chosen path, or nothing when the person cancelled or no chooser
    // could be shown (said on stderr).
    static std::optional<std::wstring> Choose(const char* displayName, const OpenFileRequest& request,
                                              unsigned long owner, const RECT* ownerRect,
                                              const RECT& workArea);
};

}  // namespace platform
