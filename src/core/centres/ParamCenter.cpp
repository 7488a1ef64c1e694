/*
 * Turns the text of a parameter record into the type the caller asks for. The getters share one
 * lookup, which goes through the registry on each call, and a null record pointer becomes the
 * empty value of the type.
 */
#include "core/centres/ParamCenter.h"

#include <cmath>
#include <limits>

#include "core/centres/SingletonManager.h"
#include "core/tables/DBQueryManager.h"
#include "platform/string/Numeric.h"

namespace {

const CString* FindParam(int id) {
    return CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->GetParam(
        static_cast<unsigned int>(id));
}

}  // namespace

CString CParamCenter::GetString(int id) const {
    const CString* value = FindParam(id);
    return value ? *value : CString();
}

int CParamCenter::GetInt(int id) const {
    const CString* value = FindParam(id);
    // Text that does not begin with a number gives 0 as well, so callers cannot tell it from a
    // missing parameter.
    return value ? _wtoi(value->GetString()) : 0;
}

float CParamCenter::GetFloat(int id) const {
    const CString* value = FindParam(id);
    if (!value) {
        return 0.0f;
    }
    const double number = _wtof(value->GetString());
    if (std::fabs(number) > std::numeric_limits<float>::max()) {
        // Out of the float range: infinity, as the processor's narrowing gives.
        return number > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(number);
}
