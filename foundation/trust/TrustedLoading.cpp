/*
 * Decides whether a file may be loaded and, on request, loads it. Both public functions open the
 * file as a LibraryFile and pass it to Validate, which asks the validation agent first and the
 * signer allow-lists second. One LibraryFile serves the check and the load, so the file stays held
 * between them. The agent connection and the installed list are shared by all calls, and a refusal
 * by both tests is logged with both answers.
 */
#include "foundation/trust/TrustedLoading.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Format.h"
#include "foundation/text/Text.h"
#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/SignerAllowList.h"
#include "foundation/trust/TrustValidator.h"
#include "foundation/win/OutOfMemory.h"

#include <algorithm>
#include <iterator>

namespace Faltrix {
namespace {

constexpr wchar_t kLogSource[] = L"TrustedLoading";
constexpr wchar_t kValidateFunction[] = L"Faltrix::ValidateTrustedFile";
constexpr wchar_t kLoadFunction[] = L"Faltrix::LoadTrustedLibrary";

// A caller sees no more than ERROR_ACCESS_DENIED, so the log says which test turned the file away. Each line takes the
// file and the validation agent's answer.
struct RefusalLine {
    SignerRefusal refusal;
    FormatFor<std::wstring, std::wstring> format;
};

// The rows follow the enumeration's order, which the assertion below enforces at compile time.
// Each text takes the path first and the agent's answer second.
constexpr RefusalLine kRefusalLines[] = {
    {SignerRefusal::NoSignature, L"Refused %ls: it has no signature that can be read. Validation agent: %ls."},
    {SignerRefusal::RefusedSerial,
     L"Refused %ls: its signer's certificate has a refused serial number. Validation agent: %ls."},
    {SignerRefusal::SignerNotFound,
     L"Refused %ls: its signature lacks its signer's certificate. Validation agent: %ls."},
    {SignerRefusal::Organisation, L"Refused %ls: its signer's name is not on the signer lists. Validation agent: %ls."},
    {SignerRefusal::SigningTime, L"Refused %ls: its time stamp cannot be read. Validation agent: %ls."},
    {SignerRefusal::Chain,
     L"Refused %ls: its signer's certificate chain is not trusted for code signing. Validation agent: %ls."},
    {SignerRefusal::Root,
     L"Refused %ls: its signer's chain ends in no root on the signer lists. Validation agent: %ls."},
    {SignerRefusal::Policy, L"Refused %ls: its signer's chain fails the Authenticode policy. Validation agent: %ls."},
    {SignerRefusal::Signature,
     L"Refused %ls: its signer's key did not sign this signature's content. Validation agent: %ls."},
    {SignerRefusal::FileHash, L"Refused %ls: the file has changed since it was signed. Validation agent: %ls."},
    {SignerRefusal::ListLocked,
     L"Refused %ls: the signer list file stayed locked by another process. Validation agent: %ls."},
};

// Every refusal but None has its line, in the order of the enumeration.
static_assert([] {
    for (size_t index = 0; index < std::size(kRefusalLines); ++index) {
        // Row 0 must hold the refusal with value 1, because value 0 is None and has no row.
        if (kRefusalLines[index].refusal != static_cast<SignerRefusal>(index + 1))
            return false;
    }
    // ListLocked stands for the last refusal. When one is added after it, this line has to name
    // the new one and the table needs its row.
    return std::size(kRefusalLines) == static_cast<size_t>(SignerRefusal::ListLocked);
}());

std::wstring AgentAnswerText(const std::optional<ValidationAgent::Verdict>& answer)
{
    return answer ? Format(L"status 0x%lx, findings 0x%lx", answer->status, answer->findings) : L"not available";
}

void LogRefusal(const wchar_t* function, const std::wstring& path, SignerRefusal refusal,
                const std::optional<ValidationAgent::Verdict>& answer)
{
    // None has no row, so the search reaches the end and nothing is logged for it.
    const auto* line = std::ranges::find(kRefusalLines, refusal, &RefusalLine::refusal);
    if (line != std::end(kRefusalLines))
        LOG(LOG_ERROR, function, line->format, path, AgentAnswerText(answer));
}

bool IsTrusted(const LibraryFile& file, const wchar_t* function)
{
    // Both statics are built once, on the first check, and the language makes that safe when
    // several threads arrive together. Later checks reuse the agent connection and the loaded
    // list.
    static const TrustValidator validator;
    static TrustedSignerList listFile;
    // Stays empty when there is no agent, and the log line then says "not available". It is filled
    // even when the agent refuses, so that its status and findings can be logged.
    std::optional<ValidationAgent::Verdict> answer;
    SignerRefusal refusal = SignerRefusal::None;
    // The agent opens the file itself, so it is told the place of the one that we hold.
    if (validator.AgentAccepts(file.ResolvedPath().c_str(), &answer) ||
        CheckSignerAllowList(file, BuiltInSignerLists(), listFile, &refusal))
        return true;
    LogRefusal(function, file.Path(), refusal, answer);
    return false;
}

// A file that we cannot hold open might change behind our back, so nobody is asked about it.
DWORD Validate(const LibraryFile& file, const wchar_t* function) noexcept
{
    // Running out of memory during the check must not pass for acceptance, so the fallback is a
    // refusal.
    return OrOutOfMemory(
        [&] {
            if (!file.Handle()) {
                LOG(LOG_ERROR, function, L"Refused %ls: it cannot be opened for its check. Error code %lu.",
                    file.Path(), file.OpenError());
                return ERROR_ACCESS_DENIED;
            }
            return IsTrusted(file, function) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
        },
        ERROR_ACCESS_DENIED);
}

DWORD ValidateAndLoad(const wchar_t* path, DWORD flags, UniqueModule& library) noexcept
{
    if (IsNullOrEmpty(path))
        return ERROR_INVALID_PARAMETER;
    // Validate handles its own lack of memory, so this fallback covers opening the file and
    // loading it. It reports the shortage itself, since no test has turned the file away.
    return OrOutOfMemory(
        [&] {
            // Must outlive the call to Load: closing it after the check would let the file be
            // changed before it is loaded.
            const LibraryFile file(path);
            // ERROR_SUCCESS is 0, so any other value ends the call before the library is touched.
            if (const DWORD refusal = Validate(file, kLoadFunction))
                return refusal;
            return file.Load(flags, library);
        },
        ERROR_NOT_ENOUGH_MEMORY);
}

} // namespace

DWORD ValidateTrustedFile(const wchar_t* path) noexcept
{
    if (IsNullOrEmpty(path))
        return ERROR_INVALID_PARAMETER;
    // The temporary LibraryFile lives until the full expression ends, which keeps the file held
    // throughout Validate.
    return OrOutOfMemory([&] { return Validate(LibraryFile(path), kValidateFunction); }, ERROR_ACCESS_DENIED);
}

UniqueModule LoadTrustedLibrary(const wchar_t* path, DWORD flags) noexcept
{
    UniqueModule library;
    // The error is set after ValidateAndLoad has returned and its LibraryFile is gone, so closing
    // the file cannot overwrite the code that the caller reads. On success the thread's last error
    // is not set here.
    if (const DWORD error = ValidateAndLoad(path, flags, library))
        SetLastError(error);
    return library;
}

} // namespace Faltrix
