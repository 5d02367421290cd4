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

constexpr WORD kPreviousCabinetFlag = 0x0001;
constexpr WORD kNextCabinetFlag = 0x0002;
constexpr WORD kContinuedFromPrevious = 0xFFFD;
constexpr WORD kContinuedToNext = 0xFFFE;

// Where a cabinet stands in its set: its header's flags and the names of its neighbours that they announce, its index,
// and the folder index of its file.
struct PlaceInSet {
    WORD flags;
    std::string neighbours;
    WORD index;
    WORD folder;
};

// A cabinet with one uncompressed folder of one data block, which holds the file trusted.js of `size` bytes, or the
// part `data` of it; `whole` is the size of the block once joined to its rest, 0 where that rest is in the next
// cabinet.
std::string CabinetOfSet(const PlaceInSet& place, size_t size, WORD attributes, const std::string& data, size_t whole)
{
    const auto number = [](uint64_t value, size_t length) {
        return std::string(reinterpret_cast<char*>(&value), length);
    };
    const std::string file = number(size, 4) + number(0, 4) + number(place.folder, 2) + number(0, 4) +
                             number(attributes, 2) + "trusted.js" + '\0';
    const std::string block = number(0, 4) + number(data.size(), 2) + number(whole, 2) + data;

    const size_t fileOffset = 36 + place.neighbours.size() + 8;
    const size_t dataOffset = fileOffset + file.size();
    const std::string header = "MSCF" + number(0, 4) + number(dataOffset + block.size(), 8) + number(fileOffset, 8) +
                               "\x03\x01" + number(1, 2) + number(1, 2) + number(place.flags, 2) + number(0, 2) +
                               number(place.index, 2);
    const std::string folder = number(dataOffset, 4) + number(1, 2) + number(0, 2);
    return header + place.neighbours + folder + file + block;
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
    if (!continued)
        return CabinetOfSet({0, "", 0, 0}, content.size(), attributes, content, content.size());
    return CabinetOfSet({kNextCabinetFlag, std::string("next.cab\0disk\0", 14), 0, kContinuedToNext}, content.size(),
                        attributes, content, 0);
}

std::pair<std::string, std::string> SpannedCabinets(const std::string& content, const std::string& next)
{
    const size_t half = content.size() / 2;
    return {CabinetOfSet({kNextCabinetFlag, next + '\0' + "disk" + '\0', 0, kContinuedToNext}, content.size(), 0,
                         content.substr(0, half), 0),
            CabinetOfSet({kPreviousCabinetFlag, std::string("update.cab\0disk\0", 16), 1, kContinuedFromPrevious},
                         content.size(), 0, content.substr(half), content.size())};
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
