#include "foundation/trust/TrustedLoading.h"

#include "foundation/text/Text.h"
#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/SignerAllowList.h"
#include "foundation/trust/TrustValidator.h"
#include "foundation/win/OutOfMemory.h"

namespace Faltrix {
namespace {

bool IsTrusted(const wchar_t* path)
{
    static const TrustValidator validator;
    static TrustedSignerList listFile;
    return validator.AgentAccepts(path) || CheckSignerAllowList(path, BuiltInSignerLists(), listFile);
}

DWORD ValidateAndLoad(const wchar_t* path, DWORD flags, UniqueModule& library) noexcept
{
    if (IsNullOrEmpty(path))
        return ERROR_INVALID_PARAMETER;
    return OrOutOfMemory(
        [&] {
            const LibraryFile file(path);
            if (const DWORD refusal = ValidateTrustedFile(file.Path().c_str()))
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
    return OrOutOfMemory([&] { return IsTrusted(path) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED; }, ERROR_ACCESS_DENIED);
}

UniqueModule LoadTrustedLibrary(const wchar_t* path, DWORD flags) noexcept
{
    UniqueModule library;
    if (const DWORD error = ValidateAndLoad(path, flags, library))
        SetLastError(error);
    return library;
}

} // namespace Faltrix
