// A settings table file as it lies on disk: ciphertext that the reader
// decrypts with the shipped key before parsing its lines.

#include "FuzzSupport.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/ParamQuery.h"
#include "core/tables/SettingsTableReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteProgramFile("SYS/UPDATE/Param.ini", data, size);
    dbquery::CDBQueryManager tables;
    tables.GetQuery<dbquery::CParamQuery>();
    dbquery::ReadEncryptedFile(fuzzsupport::ProgramFolder() + "/SYS/UPDATE/Param.ini");
    return 0;
}
