// Signed files to judge, tampered copies of them, and a list file to install.
#pragma once

#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/TrustedSignerList.h"
#include "foundation/win/Handles.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>

namespace Testing {

inline constexpr wchar_t kNewListAtom[] = L"67136527-5D6B-4AC9-865B-3E392E982420";

// A file of stage\trust, the probe as the listed signer signed it, and the probe without a signature.
std::wstring Sample(std::wstring_view name);
std::wstring SignedProbe();
std::wstring UnsignedProbe();

// The file, held open for a check.
Faltrix::LibraryFile Held(const std::wstring& path);

// Each writes a copy of a signed DLL and returns `copy`.
std::wstring WithChangedContent(const std::wstring& file, const std::wstring& copy);
std::wstring WithChangedSignature(const std::wstring& file, const std::wstring& copy);

// An uncompressed cabinet whose one member is trusted.js. With `continued`, the rest of its data is said to be in a
// further cabinet, which does not exist.
std::string StoredCabinet(const std::string& content, WORD attributes, bool continued);
// The two cabinets of a set that holds trusted.js, uncompressed and cut in two between them. The first names the second
// `next`.
std::pair<std::string, std::string> SpannedCabinets(const std::string& content, const std::string& next = "next.cab");

// Wine cannot check the signature of a script, so here a list file is well signed unless it holds the word FORGED.
// Like the real check, it reads the file that is held.
bool IsNotForged(const Faltrix::LibraryFile& file);

// Another process's lock on the whole file, held while the handle is open.
Faltrix::UniqueHandle LockedElsewhere(const std::wstring& path, DWORD lockMode);

// A machine without a list file, on which none was ever announced.
class ListFileTest : public testing::Test {
protected:
    ListFileTest();
    ~ListFileTest() override;

    static std::string ListText(int version, const std::string& organisation = "Another Organisation");
    std::wstring Candidate(const std::string& text) const;
    void PutInPlace(const std::string& text) const;
    // 0 while nothing is loaded.
    int LoadedVersion() const;

    const TempFolder folder_;
    const std::wstring installedPath_ = folder_ / L"Platform\\Core\\trusted.js";
    Faltrix::TrustedSignerList list_{installedPath_.c_str(), IsNotForged};
};

} // namespace Testing
