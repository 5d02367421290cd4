// One trusted.js: the signed file that delivers newer signer allow-lists than the built-in ones. Every process of the
// suite shares the installed file, and each of our DLLs caches it in an object of its own. Any thread may use one.
//
// A file that is missing, wrongly signed or invalid is simply not loaded, silently. One that another process keeps
// locked for more than a few seconds is not loaded either, and that is logged.
#pragma once

#include "foundation/trust/FileSigner.h"
#include "foundation/trust/LibraryFile.h"
#include "foundation/win/Locks.h"

#include <atomic>
#include <memory>
#include <string>

namespace Faltrix {

class TrustedSignerList {
public:
    // Reads the file through the handle that is held while it is checked and read.
    using SignatureCheck = bool (*)(const LibraryFile& file);

    // A null path stands for the machine's installed file.
    explicit TrustedSignerList(const wchar_t* path = nullptr, SignatureCheck checkSignature = CheckListFileSigner);
    ~TrustedSignerList();

    bool EnsureLoaded();
    bool IsLoaded() const noexcept;
    bool Reload();

    // Whether a candidate list may replace the one installed, which is null while none is loaded.
    using Acceptance = bool (*)(const SignerLists& candidate, const SignerLists* installed);

    // Copies the candidate next to the file, and puts the copy in the file's place once it has passed the signature
    // check, parsed and been accepted; then announces it and loads it. When the file cannot be replaced now, that is
    // left to the next restart and the result is false. Without `accept`, every good list file is installed.
    bool Install(const std::wstring& candidatePath);
    bool Install(const std::wstring& candidatePath, Acceptance accept);

    // Null while nothing is loaded. The lists stay as they are for their holder, whatever other threads load meanwhile.
    std::shared_ptr<const SignerLists> Lists() const noexcept;

    // Whether the last load gave up because another process kept the file locked; to tell why a file was refused.
    bool WasLockedOut() const noexcept { return lockedOut_; }

    const std::wstring& Path() const noexcept { return path_; }
    SignatureCheck SignatureCheckInUse() const noexcept { return checkSignature_; }

private:
    bool Load();
    bool ReplaceWith(const std::wstring& candidatePath, Acceptance accept) const;

    const std::wstring path_;
    const SignatureCheck checkSignature_;
    mutable SlimLock lock_;
    std::shared_ptr<const SignerLists> lists_;
    std::atomic<bool> lockedOut_ = false;
};

// Whether some process has installed a list file, so that a cached one may be out of date.
bool IsNewListAnnounced() noexcept;

// Installs the candidate when it is a good list file, newer than both the built-in lists and the loaded ones.
bool InstallCandidateList(const std::wstring& path, TrustedSignerList& installed);

} // namespace Faltrix
