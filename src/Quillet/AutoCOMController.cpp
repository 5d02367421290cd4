#include "Quillet/AutoCOMController.h"

#include "foundation/logging/Log.h"

namespace Quillet {
namespace {

constexpr wchar_t kLogSource[] = L"Quillet/TaviEnrollmentLauncher";

} // namespace

AutoCOMController::AutoCOMController() noexcept
{
    for (const COINIT model : {COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED}) {
        if (apartment_.emplace(model).result() != RPC_E_CHANGED_MODE)
            return;
    }
    LOG(LOG_ERROR, L"Quillet::AutoCOMController::AutoCOMController", L"Failed to initialize COM, error: 0x%08X",
        RPC_E_CHANGED_MODE);
}

bool AutoCOMController::IsInitialized() const noexcept
{
    return apartment_ && SUCCEEDED(apartment_->result());
}

} // namespace Quillet
