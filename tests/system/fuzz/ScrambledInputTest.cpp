// Damaged scrambled registry values and log.ini files. The layouts are read here anew; only MD5 and the cipher, which
// have test vectors of their own, are the product's.
#include "foundation/crypto/Hash.h"
#include "foundation/registry/ObfuscationCipher.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Format.h"
#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/win/Module.h"
#include "standins/host/HostedModule.h"
#include "standins/machine/FileLog.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "suite/registry/SecureRegistry.h"
#include "tests/system/fuzz/Campaign.h"

#include <BuildSettings.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <numeric>

namespace Testing {
namespace {

using namespace std::string_literals;
using namespace testing;
using Standin::RegistryValue;

// A DLL reads its log settings once, so each input needs a load of its own. Every unload loses a TLS index to the
// compiler's thread library, and a process has only 1,088.
constexpr size_t kMostLoads = 450;

constexpr wchar_t kLoggingKey[] = L"SOFTWARE\\Velcor\\Logging";
constexpr wchar_t kMechanismValue[] = L"Logging Mechanism";
constexpr wchar_t kLastLine[] = L"$ Successfully destroyed Quillet module\r\n";

std::string Number(uint32_t value)
{
    return {reinterpret_cast<const char*>(&value), sizeof(value)};
}

uint32_t NumberAt(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    bytes.copy(reinterpret_cast<char*>(&value), sizeof(value), offset);
    return value;
}

std::string Md5(const std::string& bytes)
{
    const Faltrix::Md5Digest digest = Faltrix::Md5(std::vector<uint8_t>(bytes.begin(), bytes.end())).value();
    return {digest.begin(), digest.end()};
}

using Cipher = Faltrix::ObfuscationCipher;

std::string Through(decltype(&Cipher::Encode) direction, std::string_view key, const std::string& bytes)
{
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    (Cipher(key).*direction)(data, data);
    return {data.begin(), data.end()};
}

// Puts length and digest right, so that the damage gets past them.
std::string Sealed(std::string blob)
{
    blob.resize(std::max<size_t>(blob.size(), 32));
    blob.replace(8, 4, Number(blob.size() - 32)).replace(16, 16, 16, '\0');
    return blob.replace(16, 16, Md5(blob));
}

std::wstring Blob(DWORD type, const std::string& data)
{
    return AsUnits(Sealed("QVRG" + Number(1) + Number(0) + Number(type) + std::string(16, '\0') +
                          Through(&Cipher::Encode, BuildSettings::kScrambleRegistryKey, data)));
}

// Stores the input, every other one sealed, and gives what a reader should find in it.
std::optional<RegistryValue> StoreBlob(const std::wstring& input)
{
    const bool seal = std::accumulate(input.begin(), input.end(), 0) % 2;
    const std::string blob = seal ? Sealed(AsBytes(input)) : AsBytes(input);
    Standin::SetValue(kLoggingKey, kMechanismValue, {REG_BINARY, blob});
    if (!blob.starts_with("QVRG") || blob != Sealed(blob))
        return std::nullopt;
    return {{NumberAt(blob, 12), Through(&Cipher::Decode, BuildSettings::kScrambleRegistryKey, blob.substr(32))}};
}

Corpus BlobCorpus(Texts samples)
{
    return {std::move(samples), {L"\0"s, L"\x01", L"\x07", L"\xFF\xFF\xFF\xFF", L"\0\0\0\x80"s, L"QVRG"}};
}

// What the store hands out for stored data: text becomes wide, and gets the terminators that it may lack.
std::string AsHandedOut(const RegistryValue& stored)
{
    if (stored.type != REG_SZ && stored.type != REG_MULTI_SZ)
        return stored.bytes;
    std::wstring text = Faltrix::ToWide(stored.bytes, CP_ACP) + L"\0\0"s;
    const bool single = stored.type == REG_SZ || text[0] == L'\0';
    text.resize(single ? text.find(L'\0') + 1 : text.find(L"\0\0"s) + 2);
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)};
}

// The DLLs show only whether a value was read, so the codes and the data are checked on the linked store.
TEST(ScrambledInput, MutatedBlobsInTheRegistryStore)
{
    const Corpus blobs = BlobCorpus({Blob(REG_DWORD, Number(1)), Blob(REG_SZ, "text\0"s), Blob(REG_SZ, "no terminator"),
                                     Blob(REG_MULTI_SZ, "one\0two\0\0"s), Blob(REG_MULTI_SZ, std::string(30, 'x'))});
    RunMutations({blobs, 400, {"invalid", "too large", "read"}}, [](const std::wstring& input) {
        constexpr DWORD kRoom = 64;
        const std::optional<RegistryValue> stored = StoreBlob(input);
        std::string buffer(2 * kRoom, '#');
        DWORD type = REG_NONE;
        DWORD size = kRoom;
        const DWORD result = SecureRegReadValue(HKEY_LOCAL_MACHINE, kLoggingKey, kMechanismValue, &type, buffer.data(),
                                                &size, kSecureRegScrambled);
        EXPECT_EQ(buffer.substr(kRoom), std::string(kRoom, '#'));
        if (!stored || stored->bytes.empty()) {
            EXPECT_EQ(result, DWORD(stored ? ERROR_DECRYPTION_FAILED : ERROR_INVALID_DATA));
            return "invalid";
        }

        const std::string data = AsHandedOut(*stored);
        EXPECT_EQ(size, data.size());
        EXPECT_EQ(result, DWORD(data.size() > kRoom ? ERROR_MORE_DATA : ERROR_SUCCESS));
        if (data.size() > kRoom)
            return "too large";
        EXPECT_EQ(type, stored->type);
        EXPECT_EQ(buffer.substr(0, size), data);
        return "read";
    });
}

class LoggerInput : public Test {
protected:
    LoggerInput() { Standin::EnableFileLog(); }

    // The log of one life of the module, in a newly loaded DLL.
    std::wstring runModule(const std::string& programIni = "") const
    {
        std::filesystem::remove_all(folder);
        Standin::WriteFileBytes(folder + L"\\log.ini", programIni);
        const Standin::ModuleLibrary library(Standin::BuiltFile(L"bin\\Quillet.dll"));
        Standin::HostedModule module(library, L"Quillet");
        EXPECT_EQ(module.create(), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(module.destroy(), MODULE_STATUS_SUCCESS);
        return Standin::ReadFileLog();
    }

    const std::wstring program{Faltrix::BaseNameOf(Faltrix::ModulePath(nullptr))};
    const std::wstring folder = Standin::FileLogFolder() + L"\\Quillet\\" + program;
};

TEST_F(LoggerInput, MutatedChoiceOfLogger)
{
    const Corpus blobs = BlobCorpus({Blob(REG_DWORD, Number(1))});
    RunMutations({blobs, 40, {"invalid", "another value", "file logger"}, kMostLoads}, [&](const std::wstring& input) {
        const std::optional<RegistryValue> stored = StoreBlob(input);
        const bool chosen = stored == RegistryValue{REG_DWORD, Number(1)};
        EXPECT_EQ(runModule().ends_with(kLastLine), chosen);
        return chosen ? "file logger" : stored ? "another value" : "invalid";
    });
}

std::wstring IniLine(const std::wstring& key, const std::string& bytes)
{
    std::wstring line = key + L'=';
    const char checksum = std::accumulate(bytes.begin(), bytes.end(), 0);
    for (const uint8_t byte : bytes + checksum)
        line += Faltrix::Format(L"%02X", byte);
    return line + L"\r\n";
}

std::wstring IniValue(const std::wstring& key, const std::string& data, DWORD type = REG_DWORD)
{
    const std::string scrambled = Through(&Cipher::Encode, BuildSettings::kScrambleIniKey, data);
    return IniLine(L'_' + key, "QVRG" + Number(1) + Number(data.size()) + Number(type) + Number(1) + Md5(scrambled)) +
           IniLine(key, scrambled);
}

// A pair that is not hexadecimal, or not there, counts as 0.
std::string FromHex(std::wstring digits, size_t count)
{
    digits.resize(2 * count, L'?');
    std::string bytes;
    for (size_t at = 0; at < digits.size(); at += 2) {
        const std::wstring pair = digits.substr(at, 2);
        const bool readable = pair.find_first_not_of(L"0123456789abcdefABCDEF") == pair.npos;
        bytes += static_cast<char>(readable ? std::stoi(pair, nullptr, 16) : 0);
    }
    return bytes;
}

// The lines as a text stream with room for 1,023 bytes gives them.
Texts LinesOf(std::string file)
{
    file = file.substr(0, file.find('\x1A'));
    std::string text;
    for (size_t at = 0, end = 0; at < file.size(); at = end + 1) {
        end = std::min(file.find("\r\n", at), file.size());
        text.append(file, at, end - at);
    }

    Texts lines;
    for (size_t at = 0; at < text.size(); at += lines.back().size()) {
        const std::string_view piece = std::string_view(text).substr(at, 1023);
        lines.push_back(AsUnits(piece.substr(0, std::min(piece.find('\n'), piece.size()) + 1)));
    }
    return lines;
}

std::optional<uint32_t> ReadSetting(const Texts& lines, const std::wstring& key)
{
    std::wstring section;
    std::wstring headerDigits;
    std::optional<std::wstring> digits;
    for (const std::wstring& whole : lines) {
        const std::wstring_view line = Faltrix::Trim(Faltrix::UpToNul(whole));
        if (line.starts_with(L'[') && line.ends_with(L']')) {
            const std::wstring_view name = Faltrix::Trim(line.substr(1, line.size() - 2));
            section = name.empty() ? section : name;
        } else if (const size_t equals = line.find(L'='); equals != line.npos && section == L"Config") {
            const std::wstring_view name = Faltrix::Trim(line.substr(0, equals));
            const std::wstring_view value = Faltrix::Trim(line.substr(equals + 1));
            if (name == key && !digits)
                digits = value;
            else if (name == L'_' + key && value.size() == 74 && value.starts_with(L"51565247"))
                headerDigits = value;
        }
    }

    const std::string header = FromHex(headerDigits, 36);
    const DWORD type = NumberAt(header, 12);
    if (digits.value_or(L"").empty() || NumberAt(header, 4) != 1 || NumberAt(header, 16) == 0 ||
        (type != REG_SZ && type != REG_DWORD))
        return std::nullopt;
    const std::string scrambled = FromHex(*digits, type == REG_SZ ? (digits->size() - 1) / 2 : 4);
    if (scrambled.size() != NumberAt(header, 8) || Md5(scrambled) != header.substr(20))
        return std::nullopt;
    const std::string data = Through(&Cipher::Decode, BuildSettings::kScrambleIniKey, scrambled);
    return type == REG_SZ ? std::atoi(data.c_str()) : NumberAt(data, 0);
}

class LogIniInput : public LoggerInput {
protected:
    static constexpr uint32_t kProgramField = 0x10;
    static constexpr uint32_t kFunctionField = 0x20;

    // The common file lets every level through and has room for 100 files. It counts where the program's does not.
    LogIniInput() { Standin::SetLogSetting(Standin::FileLogFolder(), L"Options", kProgramField); }

    std::string judge(const std::wstring& input) const
    {
        const std::wstring log = runModule(AsBytes(input));
        const Texts ini = LinesOf(AsBytes(input));
        const uint32_t severity = ReadSetting(ini, L"Severity").value_or(1);
        if (severity > 1 && severity <= 6) {
            EXPECT_EQ(log, L"");
            return "silenced";
        }

        const bool ownOptions = ReadSetting(ini, L"Options") == kFunctionField;
        EXPECT_THAT(log, EndsWith((ownOptions ? L"destroyModule()]" : Faltrix::Format(L"%.15s]", program + L".exe")) +
                                  kLastLine));
        const uint32_t files = ReadSetting(ini, L"MaxEntries").value_or(100);
        // Putting a value right rewrites the file, and the system's writer may then mend or move other lines.
        if (severity > 6 || files > 100)
            return "out of range";

        const uint32_t index = ReadSetting(ini, L"LastLogIdx").value_or(0);
        EXPECT_EQ(Standin::ReadLogFile(Faltrix::Format(L"%s\\%s%03u.log", folder, program, index < files ? index : 0)),
                  log);
        return ownOptions ? "own options" : "common options";
    }

    const std::wstring settings = L"[Config]\r\n" + IniValue(L"Options", Number(kFunctionField)) +
                                  IniValue(L"MaxEntries", "5", REG_SZ) + IniValue(L"LastLogIdx", Number(4));
};

TEST_F(LogIniInput, MutatedFiles)
{
    const Corpus files = {{settings, L"; note\r\n[Config]\r\n" + IniValue(L"Severity", Number(4)),
                           L"[Config]\r\n" + IniValue(L"Severity", Number(9)) + IniValue(L"MaxEntries", Number(500)),
                           L"[Config]\r\nSeverity=5\r\n" + IniValue(L"LastLogIdx", Number(0xFFFFFFFF))},
                          {L"", L" ", L"\r\n", L"=", L"[", L"[]\n", L"[Config]\n", L";", L"_", L"0", L"FF", L"\0"s,
                           L"\x1A", L"\xFF\xFE"}};
    RunMutations({files, 60, {"silenced", "out of range", "own options", "common options"}, kMostLoads},
                 [&](const std::wstring& input) { return judge(input); });
}

TEST_F(LogIniInput, ExtremeFiles)
{
    RunExtremes(settings, {L"51565247"}, [&](const std::wstring& input) { return judge(input); });
}

} // namespace
} // namespace Testing
