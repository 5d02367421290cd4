#include "foundation/trust/TrustedSignerList.h"

#include "foundation/logging/Log.h"
#include "foundation/sysinfo/FileSystem.h"
#include "foundation/text/Path.h"
#include "foundation/trust/LibraryFile.h"
#include "foundation/win/Handles.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <array>
#include <mutex>
#include <shared_mutex>

namespace Faltrix {
namespace {

constexpr wchar_t kLogSource[] = L"TrustedSignerList";

constexpr wchar_t kInstalledFile[] = L"Program Files\\Common Files\\Velcor\\Platform\\Core\\trusted.js";
constexpr wchar_t kStagingName[] = L"trusted.tmp";
// The candidate is checked as this copy, which is then installed: the candidate itself may change after it was copied.
// It keeps the extension by which the signature check knows a script.
constexpr wchar_t kCheckedCopyName[] = L"trusted.new.js";
constexpr wchar_t kAnnouncementAtom[] = L"67136527-5D6B-4AC9-865B-3E392E982420";

// Another process that keeps the file locked must not stop every trust decision of the host.
constexpr ULONGLONG kLockWaitMs = 3000;
constexpr DWORD kLockRetryMs = 20;

// Keeps the readers and the installer of all processes apart. The scope runs without it when the file cannot be opened
// or locked, and is refused when another handle keeps the file locked for longer than kLockWaitMs.
class WholeFileLock {
public:
    enum Mode : DWORD { Shared = 0, Exclusive = LOCKFILE_EXCLUSIVE_LOCK };

    // The handle may not keep the file from being renamed: the installer replaces it while it holds the lock.
    WholeFileLock(const std::wstring& path, Mode mode) noexcept
        : file_(OpenFileHandle(path.c_str(), GENERIC_READ, kShareEverything, OPEN_EXISTING))
    {
        if (!file_)
            return;
        // A waiting LockFileEx cannot be given a time limit, so the lock is tried until the time is up.
        for (const ULONGLONG start = GetTickCount64(); !TryLock(mode); Sleep(kLockRetryMs)) {
            if (GetLastError() != ERROR_LOCK_VIOLATION || GetTickCount64() - start >= kLockWaitMs) {
                refused_ = GetLastError() == ERROR_LOCK_VIOLATION;
                file_.reset();
                return;
            }
        }
    }

    ~WholeFileLock()
    {
        OVERLAPPED start{};
        if (file_)
            UnlockFileEx(file_.get(), 0, MAXDWORD, MAXDWORD, &start);
    }

    bool Refused() const noexcept { return refused_; }

private:
    bool TryLock(Mode mode) const noexcept
    {
        OVERLAPPED start{};
        return LockFileEx(file_.get(), mode | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &start);
    }

    UniqueHandle file_;
    bool refused_ = false;
};

void LogLockedOut(const wchar_t* function, const std::wstring& path, const wchar_t* consequence) noexcept
{
    LOG(LOG_ERROR, function, L"The signer list file %s stayed locked by another process for %llu ms; %s", path,
        kLockWaitMs, consequence);
}

bool AcceptAnyList(const SignerLists&, const SignerLists*)
{
    return true;
}

bool IsNewerList(const SignerLists& candidate, const SignerLists* installed)
{
    return candidate.version > kBuiltInListVersion && (!installed || installed->version < candidate.version);
}

std::wstring InstalledFilePath()
{
    std::array<wchar_t, MAX_PATH> root;
    const UINT length = GetWindowsDirectoryW(root.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !PathStripToRootW(root.data()))
        return {};
    return WithTrailingBackslash(root.data()) + kInstalledFile;
}

} // namespace

TrustedSignerList::TrustedSignerList(const wchar_t* path, SignatureCheck checkSignature)
    : path_(path ? path : InstalledFilePath()), checkSignature_(checkSignature)
{}

TrustedSignerList::~TrustedSignerList()
{
    const std::scoped_lock lock(lock_);
    lists_.reset();
}

bool TrustedSignerList::EnsureLoaded()
{
    const std::scoped_lock lock(lock_);
    return Load();
}

bool TrustedSignerList::IsLoaded() const noexcept
{
    return Lists() != nullptr;
}

bool TrustedSignerList::Reload()
{
    const std::scoped_lock lock(lock_);
    lists_.reset();
    return Load();
}

bool TrustedSignerList::Install(const std::wstring& candidatePath)
{
    return Install(candidatePath, AcceptAnyList);
}

bool TrustedSignerList::Install(const std::wstring& candidatePath, Acceptance accept)
{
    const std::scoped_lock lock(lock_);
    if (path_.empty() || !ReplaceWith(candidatePath, accept))
        return false;

    GlobalAddAtomW(kAnnouncementAtom);
    lists_.reset();
    return Load();
}

std::shared_ptr<const SignerLists> TrustedSignerList::Lists() const noexcept
{
    const std::shared_lock lock(lock_);
    return lists_;
}

bool TrustedSignerList::Load()
{
    if (lists_)
        return true;
    lockedOut_ = false;
    if (!FileExists(path_.c_str()))
        return false;

    // Taken before the signature is checked: an installer's lock would make that check fail instead of wait, and the
    // text that is parsed must be the text that was checked.
    const WholeFileLock fileLock(path_, WholeFileLock::Shared);
    if (fileLock.Refused()) {
        LogLockedOut(L"TrustedSignerList::Load", path_, L"it is not used");
        lockedOut_ = true;
        return false;
    }
    // The lock keeps writers out but lets another file be renamed into this one's place, so the file is also held, from
    // its check to its reading, in a way that nobody can rename, replace or delete it. Both go through that handle: the
    // path, opened again, could lead through a link that has been turned to another file.
    const LibraryFile held(path_.c_str());
    if (!held.Handle() || !checkSignature_(held))
        return false;

    const std::optional<std::string> content = ReadWholeFile(held.Handle());
    std::optional<SignerLists> lists = content ? ParseSignerLists(*content) : std::nullopt;
    if (!lists)
        return false;
    lists_ = std::make_shared<const SignerLists>(std::move(*lists));
    return true;
}

bool TrustedSignerList::ReplaceWith(const std::wstring& candidatePath, Acceptance accept) const
{
    const std::wstring folder(FolderOf(path_));
    const std::wstring checked = folder + kCheckedCopyName;
    const std::wstring staged = folder + kStagingName;

    const WholeFileLock fileLock(path_, WholeFileLock::Exclusive);
    if (fileLock.Refused()) {
        LogLockedOut(L"TrustedSignerList::Install", path_, L"the new list is not installed");
        return false;
    }
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (!CopyFileW(candidatePath.c_str(), checked.c_str(), FALSE))
        return false;
    // The copy inherits the candidate's attributes, and a read-only list could never be replaced again.
    SetFileAttributesW(checked.c_str(), FILE_ATTRIBUTE_NORMAL);

    TrustedSignerList candidate(checked.c_str(), checkSignature_);
    const bool accepted = candidate.EnsureLoaded() && accept(*candidate.Lists(), lists_.get()) &&
                          MoveFileExW(checked.c_str(), staged.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!accepted) {
        DeleteFileW(checked.c_str());
        return false;
    }

    const bool replaced = FileExists(path_.c_str()) ? ReplaceFileW(path_.c_str(), staged.c_str(), nullptr,
                                                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                                    : MoveFileW(staged.c_str(), path_.c_str());
    if (!replaced)
        MoveFileExW(staged.c_str(), path_.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
    return replaced;
}

bool IsNewListAnnounced() noexcept
{
    return GlobalFindAtomW(kAnnouncementAtom) != 0;
}

bool InstallCandidateList(const std::wstring& path, TrustedSignerList& installed)
{
    return installed.Install(path, IsNewerList);
}

} // namespace Faltrix
