// The resource package (SYS\SET\QX.ui): a zip whose xml/resource.xml is the
// index. The package is opened, its index read, and members looked up and
// unzipped by the names the index gives.

#include "FuzzSupport.h"
#include "ui/toolkit/DuiSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteProgramFile("SYS/SET/QX.ui", data, size);
    if (fuzzsupport::PackageMayNameLogFile(fuzzsupport::ProgramFolder() + "/SYS/SET/QX.ui")) {
        return 0;
    }
    std::remove((fuzzsupport::ProgramFolder() + "/xml/resource.xml").c_str());
    fuzzsupport::Headless();
    DuiSystem::Release();
    auto* toolkit = new DuiSystem(nullptr, nullptr, 1028, L".\\SYS\\SET\\QX.ui", 1116, 102, L"");
    for (const wchar_t* name : {L"A", L"B", L"APP_NAME", L"dlg_main", L"IDB_ICON"}) {
        toolkit->GetString(name);
        for (const CString& file : {toolkit->GetXmlFile(name), toolkit->GetSkin(name)}) {
            UINT length = 0;
            if (!file.IsEmpty()) {
                toolkit->ReadZipFile(file, length);
            }
        }
    }
    UINT length = 0;
    toolkit->ReadZipFile(L"xml\\resource.xml", length);
    DuiSystem::Release();
    return 0;
}
