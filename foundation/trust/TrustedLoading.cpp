#include "foundation/trust/TrustedLoading.h"

#include "foundation/text/Text.h"
#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/SignerAllowList.h"
#include "foundation/trust/TrustValidator.h"
#include "foundation/win/OutOfMemory.h"

namespace Faltrix {
namespace {

bool IsTrusted(const LibraryFile& file)
{
    static const TrustValidator validator;
    static TrustedSignerList listFile;
    // The agent opens the file itself, so it is told the place of the one that we hold.
    return validator.AgentAccepts(file.ResolvedPath().c_str()) ||
           CheckSignerAllowList(file, BuiltInSignerLists(), listFile);
}

// A file that we cannot hold open might change behind our back, so nobody is asked about it.
DWORD Validate(const LibraryFile& file) noexcept
{
    return OrOutOfMemory([&] { return file.Handle() && IsTrusted(file) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED; },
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
