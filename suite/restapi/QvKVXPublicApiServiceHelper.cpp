#include "suite/restapi/QvKVXPublicApiServiceHelper.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "suite/registry/SecureRegistry.h"
#include "suite/registry/SuiteKeys.h"
#include "suite/utility/QvUtilLoader.h"

namespace {

constexpr wchar_t kLogSource[] = L"include\\QvKVXPublicApiServiceHelper";

constexpr DWORD kIdentifierChars = 1024;

} // namespace

bool CQvKVXPublicApiServiceHelper::InitializeIdentity() noexcept
{
    if (!identifiersKnown_)
        InitializeHardwareIdSoftwareId();
    GetHostIdentity();
    return identifiersKnown_ && identityKnown_;
}

bool CQvKVXPublicApiServiceHelper::IsDataEmitEnabled() const noexcept
{
    DWORD value = 0;
    const DWORD error = SecureRegReadNumber(HKEY_LOCAL_MACHINE, SuiteKeys::kProduct, L"emitkvxpasdata", value);
    return error == ERROR_SUCCESS && value == 1;
}

bool CQvKVXPublicApiServiceHelper::InitializeHardwareIdSoftwareId() noexcept
try {
    constexpr wchar_t kFunction[] = L"CQvKVXPublicApiServiceHelper::InitializeHardwareIdSoftwareId";

    QvUtilLoader utility;
    if (const DWORD error = utility.Initialize()) {
        LOG(LOG_ERROR, kFunction, L"m_QvUtil.Initialize() failed with error code %d", error);
        return false;
    }

    std::array<wchar_t, kIdentifierChars> hardware{};
    std::array<wchar_t, kIdentifierChars> software{};
    const auto getMachineId = utility.QvGetMachineID();
    const DWORD error = getMachineId
                            ? getMachineId(hardware.data(), kIdentifierChars, software.data(), kIdentifierChars)
                            : ERROR_FUNCTION_NOT_CALLED;
    if (error) {
        LOG(LOG_ERROR, kFunction, L"Unable to get machine ID with error code %d", error);
        return false;
    }

    hardwareId_ = Faltrix::UpToNul(hardware);
    softwareId_ = Faltrix::UpToNul(software);
    identifiersKnown_ = true;
    return true;
} catch (const std::bad_alloc&) {
    return false;
}
