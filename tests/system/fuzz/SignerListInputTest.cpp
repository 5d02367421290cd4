// Damaged list files and cabinets. Wine cannot check the signature of a script, so no list file gets through a built
// DLL's check: these go through the linked code, with that check replaced.
#include "foundation/trust/ListCabinet.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/support/ResourceUsage.h"
#include "tests/system/fuzz/Campaign.h"
#include "tests/system/fuzz/ReferenceJson.h"

#include <filesystem>

namespace Testing {
namespace {

using namespace std::string_literals;
using Faltrix::SignerLists;

constexpr int kInstalledVersion = 6;

const std::wstring kList = L"/*\r\n[VER]\r\n7\r\n[ORG]\r\nFirst Ltd\r\n\tSecond Ltd \r\n[ SHA ]\r\n"
                           L"00112233445566778899aabbccddeeffDEADBEEF\r\n// note\r\n[SER]\r\n0A1B\r\n*/\r\n"
                           L"// SIG // Begin\r\n[ORG]\r\nNot signed\r\n";

std::wstring WithoutBlanks(std::wstring text)
{
    text.erase(text.find_last_not_of(L" \t") + 1);
    return text.erase(0, text.find_first_not_of(L" \t"));
}

std::optional<Faltrix::Thumbprint> ReadThumbprint(const std::wstring& line)
{
    Faltrix::Thumbprint bytes;
    for (size_t index = 0; index < bytes.size(); ++index) {
        if (line.size() != 2 * bytes.size() || line[2 * index] > L'f' || !std::isxdigit(line[2 * index]))
            return std::nullopt;
        bytes[index] = std::strtoul(AsBytes(line.substr(2 * index, 2)).c_str(), nullptr, 16);
    }
    return bytes;
}

std::optional<SignerLists> ReadList(const std::string& file)
{
    std::map<std::wstring, Texts> sections;
    std::wstring section;
    for (std::wstring line : Reference::Split(AsUnits(file), L'\n')) {
        line = WithoutBlanks(line.substr(0, line.size() - line.ends_with(L'\r')));
        if (line.starts_with(L"// SIG //"))
            break;
        if (line.starts_with(L'[') && line.ends_with(L']')) {
            section = WithoutBlanks(line.substr(1, line.size() - 2));
            if (section.empty())
                return std::nullopt;
        } else if (!line.empty() && !std::set{L"/*"s, L"//"s, L"*/"s}.contains(line.substr(0, 2))) {
            sections[section].push_back(line);
        }
    }

    const Texts& version = sections[L"VER"];
    if (version.size() != 1 || version[0].find_first_of(L"0123456789") != 0)
        return std::nullopt;
    SignerLists lists{0, sections[L"ORG"], {}, sections[L"SER"]};
    lists.version = std::min<uint64_t>(std::strtoull(AsBytes(version[0]).c_str(), nullptr, 10), INT32_MAX);
    for (const std::wstring& line : sections[L"SHA"])
        lists.rootThumbprints.push_back(ReadThumbprint(line));
    return lists;
}

class SignerListInput : public ListFileTest {
protected:
    SignerListInput() { SetEnvironmentVariableW(L"TMP", temp_.path().c_str()); }
    ~SignerListInput() override { SetEnvironmentVariableW(L"TMP", savedTemp_.c_str()); }

    void reinstall()
    {
        PutInPlace(ListText(kInstalledVersion));
        EXPECT_TRUE(list_.Reload());
    }

    // The file on disk and the lists in memory are both those of this text.
    void expectInstalled(const std::string& file) const
    {
        EXPECT_EQ(Standin::ReadFileBytes(installedPath_), file);
        const SignerLists lists = ReadList(file).value();
        EXPECT_THAT(list_.Lists(), testing::Pointee(testing::FieldsAre(lists.version, lists.organisations,
                                                                       lists.rootThumbprints, lists.refusedSerials)));
    }

    std::string judgeList(const std::wstring& input)
    {
        reinstall();
        const std::string file = AsBytes(input);
        const std::optional<SignerLists> lists = ReadList(file);
        const bool newer = lists && lists->version > kInstalledVersion;
        EXPECT_EQ(InstallCandidateList(Candidate(file), list_), newer);
        expectInstalled(newer ? file : ListText(kInstalledVersion));
        EXPECT_TRUE(LoadedVersion() == INT32_MAX || InstallCandidateList(Candidate(ListText(INT32_MAX)), list_));
        return newer ? "installed" : lists ? "not newer" : "invalid";
    }

    bool extract(const std::wstring& cabinet)
    {
        Standin::WriteFileBytes(folder_ / L"update.cab", AsBytes(cabinet));
        const bool installed = ExtractListFromCabinet(Held(folder_ / L"update.cab"), list_);
        EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
        return installed;
    }

private:
    const std::wstring savedTemp_ = std::filesystem::temp_directory_path();
    const TempFolder temp_;
};

TEST_F(SignerListInput, MutatedFiles)
{
    const Corpus files = {{kList, L"[VER]\n6\n", L"[ORG]\nA\n[VER]\n12 b\n[ORG]\nB"},
                          {L"", L" ", L"\t", L"\r", L"\n", L"[", L"]", L"[ ]\n", L"\n[VER]\n", L"\n[SHA]\n", L"//",
                           L"\n// SIG //", L"0", L"-1", L"4294967303", L"\0"s, L"\x1A", L"\xFF\xFE", L"%n%s"}};
    RunMutations({files, 60, {"invalid", "not newer", "installed"}},
                 [&](const std::wstring& input) { return judgeList(input); });
}

TEST_F(SignerListInput, ExtremeFiles)
{
    RunExtremes(kList, {L"7"}, [&](const std::wstring& input) { return judgeList(input); });
}

// Which damage the system's extractor overlooks is its affair. What is ours: either nothing changes or a valid, newer
// list is installed, and no temporary file or handle stays behind.
TEST_F(SignerListInput, MutatedCabinets)
{
    const std::string signedCabinet = Standin::ReadFileBytes(Sample(L"with-list.cab"));
    // The signature follows the size that the header gives, and is nothing to the extractor.
    const size_t size = *reinterpret_cast<const uint32_t*>(&signedCabinet[8]);
    const Corpus cabinets = {{AsUnits(signedCabinet.substr(0, size)), AsUnits(StoredCabinet(ListText(7), 0, false)),
                              AsUnits(StoredCabinet(ListText(7), FILE_ATTRIBUTE_READONLY, true))},
                             {L"\0"s, L"\x01", L"\xFF\xFF", L"\0\0\0\x80"s, L"..\\", L"trusted.js\0"s}};
    const std::wstring good = AsUnits(StoredCabinet(ListText(INT32_MAX), 0, false));
    ASSERT_TRUE(extract(good));

    std::optional<size_t> handles;
    RunMutations({cabinets, 40, {"refused", "installed"}}, [&](const std::wstring& input) {
        reinstall();
        const bool installed = extract(input);
        expectInstalled(installed ? Standin::ReadFileBytes(installedPath_) : ListText(kInstalledVersion));
        EXPECT_EQ(LoadedVersion() > kInstalledVersion, installed);
        EXPECT_TRUE(LoadedVersion() == INT32_MAX || extract(good));

        const size_t open = OpenHandleCount();
        EXPECT_LE(open, handles.value_or(open));
        handles = open;
        return installed ? "installed" : "refused";
    });
}

} // namespace
} // namespace Testing
