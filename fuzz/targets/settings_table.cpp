// A settings table's plain text: the first byte picks the table, the rest
// is its text, encrypted here with the shipped key so that the reader's
// decryption succeeds and every line reaches the table's record parser.

#include <string>

#include "FuzzSupport.h"
#include "core/crypto/SettingsTableKey.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/DebugQuery.h"
#include "core/tables/FunctionDicQuery.h"
#include "core/tables/ParamQuery.h"
#include "core/tables/SettingsTableReader.h"
#include "core/tables/SwitchQuery.h"
#include "core/tables/TradeConfigQuery.h"
#include "core/tables/UpdateInstructionQuery.h"

namespace {

const char* const kTables[] = {"function_dic.ini", "switch.ini", "color.ini",
                               "Param.ini",        "debug.ini",  "update_instruction.ini",
                               "trade_config.ini"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const SettingsTableKey key = DefaultSettingsTableKey();
    const std::string plain = fuzzsupport::Bytes(data + 1, size - 1);
    const std::string table = kTables[data[0] % std::size(kTables)];
    for (const char* name : kTables) {
        std::remove((fuzzsupport::ProgramFolder() + "/SYS/UPDATE/" + name).c_str());
    }
    fuzzsupport::WriteProgramFile("SYS/UPDATE/" + table, dbquery::AesCbcEncrypt(plain, key.key, key.iv));
    dbquery::CDBQueryManager tables;
    tables.GetQuery<dbquery::CFunctionDicQuery>();
    tables.GetQuery<dbquery::CSwitchQuery>();
    tables.GetQuery<dbquery::CColorQuery>();
    tables.GetQuery<dbquery::CParamQuery>();
    tables.GetQuery<dbquery::CDebugQuery>();
    tables.GetQuery<dbquery::CUpdateInstructionQuery>();
    tables.GetQuery<dbquery::CTradeConfigQuery>();
    return 0;
}
