// Reading one settings table (file read, key setting, AES-128-CBC decryption
// through Crypto++, line and field parsing into records) for each of the
// seven tables at 10,000 lines, against two baselines on the same bytes
// already in memory: a plain OpenSSL EVP AES-128-CBC decryption, and that
// decryption followed by a split into per-line vectors of std::string
// fields. Both baselines and the ratios are printed after the run; the
// ratio to the second is the one held to 3x. Every benchmark runs five
// times, the repetitions of all of them interleaved in random order, and the
// ratios use the least CPU time of each, which keeps them steady on a busy
// machine.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/crypto/SettingsTableKey.h"
#include "core/system/AppFolder.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/DebugQuery.h"
#include "core/tables/FunctionDicQuery.h"
#include "core/tables/ParamQuery.h"
#include "core/tables/SettingsTableReader.h"
#include "core/tables/SwitchQuery.h"
#include "core/tables/TradeConfigQuery.h"
#include "core/tables/UpdateInstructionQuery.h"
#include "platform/string/Encoding.h"

namespace {

constexpr int kLines = 10000;
constexpr int kRepetitions = 5;

std::string FunctionDicLine(int i) {
    std::string line = std::to_string(i) + "|功能群組" + std::to_string(i);
    for (int item = 0; item < 5; ++item) {
        line += "|項目" + std::to_string(item) + "|說明文字\\n第二行|" + std::to_string(1201 + item) +
                "|1;半導體;0|link" + std::to_string(item);
    }
    return line;
}

std::string SwitchLine(int i) {
    return std::to_string(i) + "|feature_" + std::to_string(i) + "|" + std::to_string(i % 2) + "|啟用說明";
}

std::string ColorLine(int i) {
    char text[96];
    std::snprintf(text, sizeof text, "%d|%06X|%06X80|按鈕 Button/Group_%d/Default", i,
                  (i * 2654435761u) & 0xFFFFFF, (i * 40503u) & 0xFFFFFF, i);
    return text;
}

std::string ParamLine(int i) {
    return std::to_string(i) + "|" + std::to_string(i % 97) + ".5";
}

std::string DebugLine(int i) {
    return std::to_string(i) + "|debug_switch_" + std::to_string(i) + "|" + std::to_string(i % 5);
}

std::string UpdateInstructionLine(int i) {
    return std::to_string(i) + "|3.2." + std::to_string(i) + "|新版功能說明|新增盤中零股;K線效能;修正同步|" +
           "SYS\\\\DLL\\\\QXQuote.dll;SYS\\\\DLL\\\\PQTrade.dll|2024/05/20";
}

std::string TradeConfigLine(int i) {
    return std::to_string(i) + "|trade_" + std::to_string(i) + "|" + std::to_string((i + 1) % 2) +
           "|閃電下單";
}

std::string MakeTable(std::string (*line)(int)) {
    std::string text;
    for (int i = 1; i <= kLines; ++i) {
        text += line(i);
        text += '\n';
    }
    return text;
}

// The temporary program folder with the seven encrypted tables, and the
// ciphertexts for the baseline.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-table-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_root = pattern;
        std::filesystem::create_directories(m_root / "SYS" / "UPDATE");
        std::filesystem::create_directories(m_root / "SYS" / "SET");
        std::ofstream(m_root / "SYS" / "SET" / "SystemSetting.ini", std::ios::binary)
            << "[DBQUERY]\r\nKEY=7137567432234c6d3978527034734b65\r\nIV=4833775a38216e423563596431675466\r\n";
        Write("function_dic.ini", MakeTable(FunctionDicLine));
        Write("switch.ini", MakeTable(SwitchLine));
        Write("color.ini", MakeTable(ColorLine));
        Write("Param.ini", MakeTable(ParamLine));
        Write("debug.ini", MakeTable(DebugLine));
        Write("update_instruction.ini", MakeTable(UpdateInstructionLine));
        Write("trade_config.ini", MakeTable(TradeConfigLine));
        SetAppFolderForTesting(CString(platform::FromUtf8(m_root.string())));
    }
    ~BenchFolder() {
        SetAppFolderForTesting(CString());
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    const std::string& CipherText(const std::string& fileName) const { return m_cipherTexts.at(fileName); }

private:
    void Write(const std::string& fileName, const std::string& plainText) {
        const SettingsTableKey key = DefaultSettingsTableKey();
        std::string cipherText = dbquery::AesCbcEncrypt(plainText, key.key, key.iv);
        std::ofstream(m_root / "SYS" / "UPDATE" / fileName, std::ios::binary) << cipherText;
        m_cipherTexts[fileName] = std::move(cipherText);
    }

    std::filesystem::path m_root;
    std::map<std::string, std::string> m_cipherTexts;
};

BenchFolder* g_folder = nullptr;

// glibc's allocator merges the small blocks freed in bulk only when a block
// of a kilobyte or more is next asked for, which would bill the next timed
// read for the last drop; ask for one while the clock is stopped (without
// handing memory back to the system, which would bill page faults instead).
void SettleFreedMemory() {
    void* block = std::malloc(4096);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

// Each iteration reads the table into a fresh manager, as start-up does;
// dropping the records afterwards is not timed.
template <typename TQuery>
void BM_ReadTable(benchmark::State& state) {
    std::string fileName;
    std::size_t lines = 0;
    for (auto _ : state) {
        auto tables = std::make_unique<dbquery::CDBQueryManager>();
        std::shared_ptr<TQuery> table = tables->GetQuery<TQuery>();
        lines = table->size();
        fileName = table->m_strFileName;
        state.PauseTiming();
        table.reset();
        tables.reset();
        SettleFreedMemory();
        state.ResumeTiming();
    }
    if (lines != static_cast<std::size_t>(kLines)) {
        state.SkipWithError("table did not read whole");
        return;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(g_folder->CipherText(fileName).size()));
    state.counters["lines"] = static_cast<double>(lines);
}

void EvpDecrypt(const std::string& cipherText, std::string& plainText) {
    const SettingsTableKey key = DefaultSettingsTableKey();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    plainText.resize(cipherText.size() + 16);
    int length = 0;
    int finalLength = 0;
    const bool ok =
        EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key.key.data(), key.iv.data()) == 1 &&
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plainText.data()), &length,
                          reinterpret_cast<const unsigned char*>(cipherText.data()),
                          static_cast<int>(cipherText.size())) == 1 &&
        EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plainText.data()) + length,
                            &finalLength) == 1;
    EVP_CIPHER_CTX_free(context);
    plainText.resize(ok ? static_cast<std::size_t>(length + finalLength) : 0);
}

void BM_EvpDecrypt(benchmark::State& state, const std::string& fileName) {
    const std::string& cipherText = g_folder->CipherText(fileName);
    std::string plainText;
    for (auto _ : state) {
        EvpDecrypt(cipherText, plainText);
        benchmark::DoNotOptimize(plainText.data());
    }
    if (plainText.empty()) {
        state.SkipWithError("baseline decryption failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(cipherText.size()));
}

// The least any reader must do: decrypt, then split into lines of string
// fields. Dropping the fields is not timed, as for the tables.
void BM_DecryptSplit(benchmark::State& state, const std::string& fileName) {
    const std::string& cipherText = g_folder->CipherText(fileName);
    std::string plainText;
    std::size_t lines = 0;
    for (auto _ : state) {
        EvpDecrypt(cipherText, plainText);
        std::vector<std::vector<std::string>> table;
        std::size_t start = 0;
        while (start < plainText.size()) {
            std::size_t end = plainText.find('\n', start);
            if (end == std::string::npos) {
                end = plainText.size();
            }
            std::vector<std::string>& fields = table.emplace_back();
            std::size_t fieldStart = start;
            while (fieldStart < end) {
                std::size_t bar = plainText.find('|', fieldStart);
                if (bar == std::string::npos || bar > end) {
                    bar = end;
                }
                fields.emplace_back(plainText, fieldStart, bar - fieldStart);
                fieldStart = bar + 1;
            }
            start = end + 1;
        }
        benchmark::DoNotOptimize(table.data());
        lines = table.size();
        state.PauseTiming();
        table = {};
        SettleFreedMemory();
        state.ResumeTiming();
    }
    if (lines != static_cast<std::size_t>(kLines)) {
        state.SkipWithError("baseline split failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(cipherText.size()));
}

struct TableBench {
    const char* fileName;
    void (*read)(benchmark::State&);
};

const TableBench kTables[] = {
    {"function_dic.ini", BM_ReadTable<dbquery::CFunctionDicQuery>},
    {"switch.ini", BM_ReadTable<dbquery::CSwitchQuery>},
    {"color.ini", BM_ReadTable<dbquery::CColorQuery>},
    {"Param.ini", BM_ReadTable<dbquery::CParamQuery>},
    {"debug.ini", BM_ReadTable<dbquery::CDebugQuery>},
    {"update_instruction.ini", BM_ReadTable<dbquery::CUpdateInstructionQuery>},
    {"trade_config.ini", BM_ReadTable<dbquery::CTradeConfigQuery>},
};

// Keeps each benchmark's least CPU time per iteration and prints the ratios
// at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const std::string name = run.run_name.function_name;
                const double time = run.GetAdjustedCPUTime();
                const auto [entry, added] = m_times.try_emplace(name, time);
                if (!added && time < entry->second) {
                    entry->second = time;
                }
            }
        }
    }

    void PrintRatios() const {
        std::printf("\nleast CPU time of each benchmark\n");
        std::printf("%-24s %14s %14s %8s %16s %8s\n", "table (10000 lines)", "read+parse us", "EVP only us",
                    "ratio", "EVP+split us", "ratio");
        for (const TableBench& table : kTables) {
            const auto ours = m_times.find(std::string("ReadTable/") + table.fileName);
            const auto decrypt = m_times.find(std::string("EvpDecrypt/") + table.fileName);
            const auto split = m_times.find(std::string("DecryptSplit/") + table.fileName);
            if (ours == m_times.end() || decrypt == m_times.end() || split == m_times.end()) {
                continue;
            }
            std::printf("%-24s %14.1f %14.1f %8.1f %16.1f %8.2f\n", table.fileName, ours->second,
                        decrypt->second, ours->second / decrypt->second, split->second,
                        ours->second / split->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of all benchmarks run in random order, so that a drift
    // of the machine's speed meets the tables and their baselines alike (a
    // later flag on the command line still wins).
    std::vector<char*> arguments(argv, argv + argc + 1);  // with the closing null
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    argc = static_cast<int>(arguments.size()) - 1;
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    BenchFolder folder;
    g_folder = &folder;
    for (const TableBench& table : kTables) {
        benchmark::RegisterBenchmark((std::string("ReadTable/") + table.fileName).c_str(), table.read)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kRepetitions);
        const std::string fileName = table.fileName;
        benchmark::RegisterBenchmark((std::string("EvpDecrypt/") + table.fileName).c_str(),
                                     [fileName](benchmark::State& state) { BM_EvpDecrypt(state, fileName); })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark(
            (std::string("DecryptSplit/") + table.fileName).c_str(),
            [fileName](benchmark::State& state) { BM_DecryptSplit(state, fileName); })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kRepetitions);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    g_folder = nullptr;
    return 0;
}
