// Class identifiers of ActiveX hosting: braced text, the ProgIDs of the
// component table, and their text form.
#include <gtest/gtest.h>

#include "platform/com/ActiveX.h"
#include "platform/string/Encoding.h"

namespace {

// The lookup gets the text itself, and each result is checked both by its HRESULT and by turning
// the identifier back into text.
TEST(ActiveXTest, ClassIdentifiersComeFromTextOrFromTheProgIdsOfTheTable) {
    struct Case {
        const wchar_t* text;
        bool progId;
        HRESULT result;
        const wchar_t* clsid;  // as StringFromCLSID gives it
    };
    // Letter case does not matter on the way in: the lower-case first row comes back in upper
    // case, and a ProgID written all in lower case is found. Text without braces, with a Z among
    // its hex digits or cut short after the third group gives CO_E_CLASSSTRING, as does an unknown
    // ProgID.
    const Case cases[] = {
        {L"{8856f961-340a-11d0-a96b-00c04fd705a2}", false, S_OK, L"{8856F961-340A-11D0-A96B-00C04FD705A2}"},
        {L"{12345678-9ABC-DEF0-1234-56789ABCDEF0}", false, S_OK, L"{12345678-9ABC-DEF0-1234-56789ABCDEF0}"},
        {L"8856F961-340A-11D0-A96B-00C04FD705A2", false, CO_E_CLASSSTRING,
         L"{00000000-0000-0000-0000-000000000000}"},
        {L"{8856F961-340A-11D0-A96B-00C04FD705AZ}", false, CO_E_CLASSSTRING,
         L"{00000000-0000-0000-0000-000000000000}"},
        {L"{8856F961-340A-11D0}", false, CO_E_CLASSSTRING, L"{00000000-0000-0000-0000-000000000000}"},
        {L"Shell.Explorer.2", true, S_OK, L"{8856F961-340A-11D0-A96B-00C04FD705A2}"},
        {L"shockwaveflash.shockwaveflash", true, S_OK, L"{D27CDB6E-AE6D-11CF-96B8-444553540000}"},
        {L"WMPlayer.OCX", true, S_OK, L"{6BF52A52-394A-11D3-B153-00C04F79FAA6}"},
        {L"Some.Unknown.1", true, CO_E_CLASSSTRING, L"{00000000-0000-0000-0000-000000000000}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.text));
        // Zeroed anew for each row, so that an identifier found by an earlier row cannot show up
        // in a failing one.
        CLSID clsid{};
        EXPECT_EQ(c.progId ? CLSIDFromProgID(c.text, &clsid) : CLSIDFromString(c.text, &clsid), c.result);
        // Compared after a failure too: refused text must leave the zero identifier.
        EXPECT_EQ(StringFromCLSID(clsid), CString(c.clsid));
    }
}

}  // namespace
