#pragma once
// Version information of the shell's modules. A Linux module carries no
// version resource, so each module compiles its product version in and
// registers it when it is loaded, with LUMORA_PRODUCT_VERSION in one of its
// source files:
//
//     LUMORA_PRODUCT_VERSION(LUMORA_VERSION_TEXT)
//
// The registration names the module by its file (GetModuleFileNameW) and is
// withdrawn when the module is unloaded. The version functions below then
// answer for that file as Windows answers from a version resource with one
// translation, Traditional Chinese (0404) in Unicode (04b0), and one string,
// "ProductVersion". A file that registered nothing has no version
// information.

#include <string>

#include "platform/base/WinDef.h"

using LPDWORD = DWORD*;
using PUINT = UINT*;

// The size of the file's version information, or 0 (ERROR_FILE_NOT_FOUND
// for a file that does not exist, else ERROR_RESOURCE_TYPE_NOT_FOUND). The
// handle is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Copies the version information (cut to the length given) into data.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
// Looks a value up in version information: "\VarFileInfo\Translation" gives
// the language and code page pair (length 4 bytes),
// "\StringFileInfo\<language><code page>\ProductVersion" the text (length
// in characters with the terminator). Names compare ignoring case. FALSE for anything else.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);

namespace platform {

// Registers the product version of the module that holds the address for as
// long as the object lives; used through LUMORA_PRODUCT_VERSION.
class ProductVersionRegistration {
public:
    ProductVersionRegistration(const void* addressInModule, const wchar_t* productVersion);
    ~ProductVersionRegistration();
    ProductVersionRegistration(const ProductVersionRegistration&) = delete;
    ProductVersionRegistration& operator=(const ProductVersionRegistration&) = delete;

private:
    std::string m_moduleFile;  // UTF-8; empty when no module holds the address
};

}  // namespace platform

#define LUMORA_PRODUCT_VERSION(text)                                                                        \
    namespace {                                                                                             \
    const ::platform::ProductVersionRegistration g_lumoraProductVersion(&g_lumoraProductVersion, L"" text); \
    }
