/*
 * Reads numbered parameters from the shared query manager and converts the stored text at each
 * call; nothing is cached here. An id without an entry gives an empty text, 0 or 0.0, which a
 * caller cannot tell from a stored value of the same kind.
 */
#include "app/ParamCenter.h"

#include "app/DBQueryManager.h"
#include "app/SharedServiceBridge.h"
#include "platform/string/Numeric.h"

namespace {

const CString* FindParam(int id) {
    return GetSharedService<dbquery::CDBQueryManager>()->GetParam(static_cast<unsigned int>(id));
}

}  // namespace

CString CParamCenter::GetString(int id) const {
    const CString* value = FindParam(id);
    return value ? *value : CString();
}

// The conversion stops at the first character that is no digit, so "12.7" gives 12.
int CParamCenter::GetInt(int id) const {
    const CString* value = FindParam(id);
    return value ? _wtoi(value->GetString()) : 0;
}

float CParamCenter::GetFloat(int id) const {
    const CString* value = FindParam(id);
    return value ? static_cast<float>(_wtof(value->GetString())) : 0.0f;
}
