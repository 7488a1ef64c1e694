// A module built apart from the test program and loaded with dlopen: it links
// against liblumora as the plug-ins do and reaches the registry the same way.
#include <boost/any.hpp>

#include "core/centres/SingletonManager.h"
#include "modules/RegistryProbe.h"

namespace {

// Same decorated name as the test program's own RegistryProbeClash, but a
// different type: each lives in its own anonymous namespace.
struct RegistryProbeClash {
    double value = 1.5;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* RegistryProbe_GetRegistry() {
    return CSingletonManager::Instance();
}

__attribute__((visibility("default"))) void* RegistryProbe_GetShared() {
    return CSingletonManager::GetInstance<CRegistryProbeShared>().get();
}

__attribute__((visibility("default"))) void* RegistryProbe_GetModuleFirst() {
    auto object = CSingletonManager::GetInstance<CRegistryProbeModuleFirst>();
    object->marker = kModuleFirstMarker;
    return object.get();
}

__attribute__((visibility("default"))) int RegistryProbe_AskForClash() {
    try {
        return CSingletonManager::GetInstance<RegistryProbeClash>() ? kProbeGotObject : kProbeOtherError;
    } catch (const boost::bad_any_cast&) {
        return kProbeBadAnyCast;
    } catch (...) {
        return kProbeOtherError;
    }
}

}  // extern "C"
