#include "tests/foundation/trust/Samples.h"

#include "foundation/sysinfo/FileSystem.h"
#include "standins/machine/Machine.h"

namespace Testing {
namespace {

using namespace Standin;

// Windows trusts this root, so that only our own list can turn it away.
class UnlistedRoot : public testing::Environment {
    void SetUp() override { TrustRoot(L"unlisted-root"); }
};
const auto* const g_unlistedRoot = testing::AddGlobalTestEnvironment(new UnlistedRoot);

std::wstring WriteFlipped(std::string bytes, size_t offset, const std::wstring& copy)
{
    bytes.at(offset) ^= 1;
    WriteFileBytes(copy, bytes);
    return copy;
}

void ForgetAnnouncement()
{
    while (const ATOM atom = GlobalFindAtomW(kNewListAtom))
        GlobalDeleteAtom(atom);
}

} // namespace

std::wstring Sample(std::wstring_view name)
{
    return StagedFile(L"trust\\").append(name);
}

std::wstring SignedProbe()
{
    return StagedFile(L"Probe.dll");
}

std::wstring UnsignedProbe()
{
    return StagedFile(L"unsigned\\Probe.dll");
}

Faltrix::LibraryFile Held(const std::wstring& path)
{
    return Faltrix::LibraryFile(path.c_str());
}

std::wstring WithChangedContent(const std::wstring& file, const std::wstring& copy)
{
    // The DLL would still load and run.
    const std::string bytes = ReadFileBytes(file);
    return WriteFlipped(bytes, bytes.find("cannot be run in DOS mode"), copy);
}

std::wstring WithChangedSignature(const std::wstring& file, const std::wstring& copy)
{
    // Without a time stamp the file ends in the 256 bytes that the signer's key made, and at most 7 of padding.
    const std::string bytes = ReadFileBytes(file);
    return WriteFlipped(bytes, bytes.size() - 100, copy);
}

std::string StoredCabinet(const std::string& content, WORD attributes, bool continued)
{
    const auto number = [](uint64_t value, size_t size) { return std::string(reinterpret_cast<char*>(&value), size); };
    const std::string next = continued ? std::string("next.cab\0disk\0", 14) : "";
    const std::string file = number(content.size(), 4) + number(0, 4) + number(continued ? 0xFFFE : 0, 2) +
                             number(0, 4) + number(attributes, 2) + "trusted.js" + '\0';
    const std::string data =
        number(0, 4) + number(content.size(), 2) + number(continued ? 0 : content.size(), 2) + content;

    const size_t fileOffset = 36 + next.size() + 8;
    const size_t dataOffset = fileOffset + file.size();
    const std::string header = "MSCF" + number(0, 4) + number(dataOffset + data.size(), 8) + number(fileOffset, 8) +
                               "\x03\x01" + number(1, 2) + number(1, 2) + number(continued ? 2 : 0, 2) + number(0, 4);
    const std::string folder = number(dataOffset, 4) + number(1, 2) + number(0, 2);
    return header + next + folder + file + data;
}

bool IsNotForged(const Faltrix::LibraryFile& file)
{
    const std::optional<std::string> content = Faltrix::ReadWholeFile(file.Handle());
    return file.Path().ends_with(L".js") && content && content->find("FORGED") == std::string::npos;
}

Faltrix::UniqueHandle LockedElsewhere(const std::wstring& path, DWORD lockMode)
{
    Faltrix::UniqueHandle other =
        Faltrix::OpenFileHandle(path.c_str(), GENERIC_READ, Faltrix::kShareEverything, OPEN_EXISTING);
    OVERLAPPED start{};
    if (!other || !LockFileEx(other.get(), lockMode, 0, MAXDWORD, MAXDWORD, &start))
        throw std::runtime_error("The file cannot be locked.");
    return other;
}

ListFileTest::ListFileTest()
{
    ForgetAnnouncement();
}

ListFileTest::~ListFileTest()
{
    ForgetAnnouncement();
}

std::string ListFileTest::ListText(int version, const std::string& organisation)
{
    return "[VER]\n" + std::to_string(version) + "\n[ORG]\n" + organisation + "\n";
}

std::wstring ListFileTest::Candidate(const std::string& text) const
{
    std::wstring path = folder_ / L"candidate.js";
    WriteFileBytes(path, text);
    return path;
}

void ListFileTest::PutInPlace(const std::string& text) const
{
    WriteFileBytes(installedPath_, text);
}

int ListFileTest::LoadedVersion() const
{
    return list_.IsLoaded() ? list_.Lists()->version : 0;
}

} // namespace Testing
