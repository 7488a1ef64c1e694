// lumora_tableenc: encrypts plain settings tables (UTF-8 text in the table
// format) into the files the shell reads from SYS/UPDATE, with the key and
// vector of the given SystemSetting.ini ([DBQUERY] "KEY" and "IV", the
// shipped values when absent).
//
//   lumora_tableenc --settings SystemSetting.ini --out DIR TABLE.ini...

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/crypto/SettingsTableKey.h"
#include "core/tables/SettingsTableReader.h"
#include "platform/file/FileReplace.h"
#include "platform/string/Encoding.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    fs::path settings;
    fs::path outFolder;
    std::vector<fs::path> sources;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--settings" && i + 1 < argc) {
            options.settings = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            options.outFolder = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else {
            options.sources.emplace_back(arg);
        }
    }
    return !options.settings.empty() && !options.outFolder.empty() && !options.sources.empty();
}

// One setting as the shell reads it; a value that is present but not 32
// hexadecimal digits stops the build instead of falling back silently.
bool ReadKeySetting(const CString& iniPath, const wchar_t* name, SettingsTableKeyBytes& bytes) {
    const CString value = ReadSettingsTableKeySetting(iniPath, name);
    if (value.IsEmpty() || ParseSettingsTableKeyHex(value, bytes)) {
        return true;
    }
    std::fprintf(stderr, "lumora_tableenc: [%ls] %ls in %ls is not 32 hexadecimal digits\n",
                 kSettingsTableSection, name, iniPath.GetString());
    return false;
}

bool ReadFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool EncryptTable(const fs::path& source, const fs::path& outFolder, const SettingsTableKey& key) {
    std::string plainText;
    if (!ReadFile(source, plainText)) {
        std::fprintf(stderr, "lumora_tableenc: cannot read %s\n", source.c_str());
        return false;
    }
    if (!platform::IsValidUtf8(plainText)) {
        std::fprintf(stderr, "lumora_tableenc: %s is not valid UTF-8\n", source.c_str());
        return false;
    }
    const fs::path target = outFolder / source.filename();
    // Written beside the target and renamed, so a reader never sees half a
    // file; never larger than the shell reads.
    const std::string table = dbquery::AesCbcEncrypt(plainText, key.key, key.iv);
    switch (
        platform::ReplaceFileContents(target.string(), {table}, std::nullopt, dbquery::kMaxTableFileBytes)) {
        case platform::FileReplaceResult::Replaced:
            return true;
        case platform::FileReplaceResult::TooLarge:
            std::fprintf(stderr, "lumora_tableenc: %s would be %zu bytes, past the %zu the shell reads\n",
                         target.c_str(), table.size(), dbquery::kMaxTableFileBytes);
            return false;
        case platform::FileReplaceResult::Failed:
            break;
    }
    std::fprintf(stderr, "lumora_tableenc: cannot write %s\n", target.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: lumora_tableenc --settings SystemSetting.ini --out DIR TABLE.ini...\n");
        return 2;
    }
    try {
        const CString iniPath(platform::FromUtf8(options.settings.string()));
        SettingsTableKey key = DefaultSettingsTableKey();
        if (!ReadKeySetting(iniPath, kSettingsTableKeySetting, key.key) ||
            !ReadKeySetting(iniPath, kSettingsTableIvSetting, key.iv)) {
            return 1;
        }
        fs::create_directories(options.outFolder);
        for (const fs::path& source : options.sources) {
            if (!EncryptTable(source, options.outFolder, key)) {
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lumora_tableenc: %s\n", error.what());
        return 1;
    }
    return 0;
}
