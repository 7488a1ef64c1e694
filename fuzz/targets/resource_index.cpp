// The resource index (xml/resource.xml of the program folder): its entries
// fill the toolkit's tables, nested index files included, and string
// references are substituted when strings are looked up.

#include "FuzzSupport.h"
#include "ui/toolkit/DuiSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string index = fuzzsupport::Bytes(data, size);
    if (fuzzsupport::MayNameLogFile(index)) {
        return 0;
    }
    fuzzsupport::WriteProgramFile("xml/resource.xml", index);
    DuiSystem* toolkit = fuzzsupport::NewToolkit();
    for (const wchar_t* name : {L"A", L"B", L"APP_NAME", L"S", L"X"}) {
        toolkit->GetString(name);
        toolkit->GetSkin(name);
        toolkit->GetXmlFile(name);
    }
    CString text = L"[A][B] [APP_NAME] [S][X]";
    toolkit->ParseDuiString(text);
    DuiSystem::Release();
    return 0;
}
