// Action texts of controls: the prefix of a queued action, the parts of a
// "run:" value (string lookup, program folder, options, arguments) and the
// lexical path folding. Nothing is started or opened.

#include "FuzzSupport.h"
#include "ui/toolkit/DuiActionParse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CString action = fuzzsupport::Text(data, size);
    for (UINT message : {0u, 2u}) {
        MatchActionPrefix(action, message);
    }
    const DuiStringLookup lookup = [&action](const CString& name) {
        // A lookup that can answer with the action itself, as a string
        // resource naming another program would.
        return name.GetLength() % 2 == 0 ? action : CString(L"{platpath}tools\\x.exe|-a \"b c\"");
    };
    const DuiRunCommand run = ParseRunAction(action, lookup, L"C:\\Program Files\\Lumora\\");
    SplitArgumentText(run.arguments);
    SplitArgumentText(action);
    CString path = action;
    CanonicalizePath(path);
    return 0;
}
