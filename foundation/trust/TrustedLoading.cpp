#include "foundation/trust/TrustedLoading.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Format.h"
#include "foundation/text/Text.h"
#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/SignerAllowList.h"
#include "foundation/trust/TrustValidator.h"
#include "foundation/win/OutOfMemory.h"

namespace Faltrix {
namespace {

constexpr wchar_t kLogSource[] = L"TrustedLoading";
constexpr const wchar_t* kFunction = L"Faltrix::ValidateTrustedFile";

std::wstring AgentAnswerText(const std::optional<ValidationAgent::Verdict>& answer)
{
    return answer ? Format(L"status 0x%lx, findings 0x%lx", answer->status, answer->findings) : L"not available";
}

// A caller sees no more than ERROR_ACCESS_DENIED, so the log says which test turned the file away.
void LogRefusal(const std::wstring& path, SignerRefusal refusal, const std::optional<ValidationAgent::Verdict>& answer)
{
    const std::wstring agent = AgentAnswerText(answer);
    switch (refusal) {
    case SignerRefusal::None:
        break;
    case SignerRefusal::NoSignature:
        LOG(LOG_ERROR, kFunction, L"Refused %ls: it has no signature that can be read. Validation agent: %ls.", path,
            agent);
        break;
    case SignerRefusal::RefusedSerial:
        LOG(LOG_ERROR, kFunction,
            L"Refused %ls: its signer's certificate has a refused serial number. Validation agent: %ls.", path, agent);
        break;
    case SignerRefusal::SignerNotFound:
        LOG(LOG_ERROR, kFunction, L"Refused %ls: its signature lacks its signer's certificate. Validation agent: %ls.",
            path, agent);
        break;
    case SignerRefusal::Organisation:
        LOG(LOG_ERROR, kFunction, L"Refused %ls: its signer's name is not on the signer lists. Validation agent: %ls.",
            path, agent);
        break;
    case SignerRefusal::SigningTime:
        LOG(LOG_ERROR, kFunction, L"Refused %ls: its time stamp cannot be read. Validation agent: %ls.", path, agent);
        break;
    case SignerRefusal::Chain:
        LOG(LOG_ERROR, kFunction,
            L"Refused %ls: its signer's certificate chain is not trusted for code signing. Validation agent: %ls.",
            path, agent);
        break;
    case SignerRefusal::Root:
        LOG(LOG_ERROR, kFunction,
            L"Refused %ls: its signer's chain ends in no root on the signer lists. Validation agent: %ls.", path,
            agent);
        break;
    case SignerRefusal::Policy:
        LOG(LOG_ERROR, kFunction,
            L"Refused %ls: its signer's chain fails the Authenticode policy. Validation agent: %ls.", path, agent);
        break;
    case SignerRefusal::Signature:
        LOG(LOG_ERROR, kFunction,
            L"Refused %ls: its signer's key did not sign this signature's content. Validation agent: %ls.", path,
            agent);
        break;
    case SignerRefusal::FileHash:
        LOG(LOG_ERROR, kFunction, L"Refused %ls: the file has changed since it was signed. Validation agent: %ls.",
            path, agent);
        break;
    case SignerRefusal::ListLocked:
        LOG(LOG_ERROR, kFunction,
            L"Refused %ls: the signer list file stayed locked by another process. Validation agent: %ls.", path, agent);
        break;
    }
}

bool IsTrusted(const LibraryFile& file)
{
    static const TrustValidator validator;
    static TrustedSignerList listFile;
    std::optional<ValidationAgent::Verdict> answer;
    SignerRefusal refusal = SignerRefusal::None;
    // The agent opens the file itself, so it is told the place of the one that we hold.
    if (validator.AgentAccepts(file.ResolvedPath().c_str(), &answer) ||
        CheckSignerAllowList(file, BuiltInSignerLists(), listFile, &refusal))
        return true;
    LogRefusal(file.Path(), refusal, answer);
    return false;
}

// A file that we cannot hold open might change behind our back, so nobody is asked about it.
DWORD Validate(const LibraryFile& file) noexcept
{
    return OrOutOfMemory(
        [&] {
            if (!file.Handle()) {
                LOG(LOG_ERROR, kFunction, L"Refused %ls: it cannot be opened for its check. Error code %lu.",
                    file.Path(), file.OpenError());
                return ERROR_ACCESS_DENIED;
            }
            return IsTrusted(file) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
        },
        ERROR_ACCESS_DENIED);
}

DWORD ValidateAndLoad(const wchar_t* path, DWORD flags, UniqueModule& library) noexcept
{
    if (IsNullOrEmpty(path))
        return ERROR_INVALID_PARAMETER;
    return OrOutOfMemory(
        [&] {
            const LibraryFile file(path);
            if (const DWORD refusal = Validate(file))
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
    return OrOutOfMemory([&] { return Validate(LibraryFile(path)); }, ERROR_ACCESS_DENIED);
}

UniqueModule LoadTrustedLibrary(const wchar_t* path, DWORD flags) noexcept
{
    UniqueModule library;
    if (const DWORD error = ValidateAndLoad(path, flags, library))
        SetLastError(error);
    return library;
}

} // namespace Faltrix
