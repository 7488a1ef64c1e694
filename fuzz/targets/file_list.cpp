// A patch file list reply (telegram 203, REST "v1/getFileList"): parsed into
// the process-wide list, and each listed name checked and split into folder
// and file as the download would.

#include "FuzzSupport.h"
#include "startup/PatchFileList.h"
#include "startup/ServerFileName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::ProgramFolder();
    ResetPatchFileListForTesting();
    CString code;
    if (ParseFileList(fuzzsupport::Bytes(data, size), code)) {
        for (const RZB::PatchFileList::FileInfo& entry : GetPatchFileList().files) {
            if (IsSafeServerName(entry.name)) {
                CString folder;
                CString file;
                SplitUpdatePath(entry.name, folder, file);
            }
        }
    }
    ResetPatchFileListForTesting();
    return 0;
}
