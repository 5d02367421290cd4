// The stand-in kovalta.dll.
#include "standins/common/Faults.h"
#include "standins/kovalta/Kovalta.h"

#include <cstdlib>
#include <string_view>

namespace {

class Agent final : public QslValidationControl {
public:
    // A caller that lands here has the method table wrong.
    void WINAPI Slot0() override { std::abort(); }
    void WINAPI Slot1() override { std::abort(); }
    void WINAPI Slot2() override { std::abort(); }
    void WINAPI Slot3() override { std::abort(); }
    void WINAPI Slot4() override { std::abort(); }

    DWORD WINAPI Validate(const wchar_t* path, DWORD flags, ValidationAgent::Verdict* verdict) override
    {
        if (Standin::ShouldFail("QslValidationControl::Validate"))
            return ERROR_GEN_FAILURE;
        const std::wstring key = Standin::kAgentVerdictsKey + std::to_wstring(flags);
        DWORD size = sizeof(*verdict);
        return RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), path, RRF_RT_REG_BINARY, nullptr, verdict, &size);
    }
};

Agent g_agent;

} // namespace

extern "C" __declspec(dllexport) ValidationAgent::GetInterfaceFunction NotComDllGetInterface;

DWORD WINAPI NotComDllGetInterface(const char* interfaceName, void** out)
{
    if (Standin::ShouldFail("kovalta::NotComDllGetInterface"))
        return ERROR_GEN_FAILURE;
    if (std::string_view(interfaceName) != ValidationAgent::kInterfaceName)
        return ERROR_NOT_SUPPORTED;

    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<const wchar_t*>(&g_agent), &self))
        return GetLastError();
    *out = static_cast<QslValidationControl*>(&g_agent);
    return ERROR_SUCCESS;
}
