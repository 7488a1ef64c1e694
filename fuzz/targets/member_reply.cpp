// Member-centre replies (telegrams 104, 139 to 142, REST "v2/login") parsed
// as each sign-in reads them, and the same bytes as a sealed reply cache.

#include "FuzzSupport.h"
#include "core/centres/SingletonManager.h"
#include "startup/MemberCache.h"
#include "startup/MemberLogin.h"
#include "startup/RZB.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzzsupport::Bytes(data, size);
    const CStringA reply(bytes.c_str());
    auto record = CSingletonManager::GetInstance<RZB::_RZB>();
    *record = RZB::_RZB{};
    CString error;
    CString code;
    CString ktime;
    CString kid;
    ParseMemberLogin(reply, error, code, ktime, kid);
    ParseDeviceLogin(reply, error, ktime, kid, code);
    ParseOtpLogin(reply, error);
    ParseDeviceVerify(reply, error);
    ParseOtpRequest(reply, error);
    fuzzsupport::WriteProgramFile("USER/SET/104.ini", bytes);
    LoadMemberReplyCache(L"104.ini");
    *record = RZB::_RZB{};
    return 0;
}
