#include "standins/common/Faults.h"

#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"
#include "foundation/win/LastError.h"
#include "foundation/win/ScopeExit.h"

#include <array>
#include <cstdio>

namespace Standin {
namespace {

using namespace Faltrix;
using CallName = std::array<char, 96>;

struct Plan {
    CallName failEvery;
    unsigned callsUntilFailure;
    CallName failed;
};

// Lives in a named section, whose zeroed pages are its initial value.
struct SharedState {
    long busy;
    Plan plan;
    long liveComObjects;
};

UniqueHandle OpenSection()
{
    std::array<char, 64> name;
    std::snprintf(name.data(), name.size(), "StandinFaults-%lu", GetCurrentProcessId());
    return UniqueHandle(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedState), name.data()));
}

// Mapped at load, so that no leak check sees the handle appear.
const UniqueHandle g_section = OpenSection();
const UniqueResource<void*, UnmapViewOfFile> g_view(MapViewOfFile(g_section.get(), FILE_MAP_WRITE, 0, 0, 0));

const struct ThreadSlot {
    ~ThreadSlot() { TlsFree(index); }
    DWORD index = TlsAlloc();
} g_ownWork;

// A spin lock: the system's locks are tied to an address, and each DLL sees the state at another one.
template <typename Action>
auto WithState(Action action)
{
    auto& state = *static_cast<SharedState*>(g_view.get());
    while (InterlockedExchange(&state.busy, 1))
        SwitchToThread();
    const ScopeExit release([&] { InterlockedExchange(&state.busy, 0); });
    return action(state);
}

CallName ToCallName(std::string_view call)
{
    CallName name{};
    call.copy(name.data(), name.size());
    return name;
}

} // namespace

bool ShouldFail(std::string_view call) noexcept
{
    return WithState([&](SharedState& state) {
        Plan& plan = state.plan;
        const bool due = plan.callsUntilFailure != 0 && --plan.callsUntilFailure == 0;
        if (!due && call != UpToNul(plan.failEvery))
            return false;
        plan.failed = ToCallName(call);
        return true;
    });
}

Faults::Faults() noexcept
{
    WithState([](SharedState& state) { state.plan = {}; });
}

Faults::~Faults()
{
    WithState([](SharedState& state) { state.plan = {}; });
}

void Faults::failEvery(std::string_view call) noexcept
{
    WithState([&](SharedState& state) { state.plan.failEvery = ToCallName(call); });
}

void Faults::failNumber(unsigned number) noexcept
{
    WithState([&](SharedState& state) { state.plan.callsUntilFailure = number; });
}

std::string Faults::failedCall() const
{
    return std::string(UpToNul(WithState([](SharedState& state) { return state.plan.failed; })));
}

OwnWork::OwnWork() noexcept : outer_(TlsGetValue(g_ownWork.index))
{
    TlsSetValue(g_ownWork.index, this);
}

OwnWork::~OwnWork()
{
    TlsSetValue(g_ownWork.index, outer_);
}

bool OwnWork::IsUnderWay() noexcept
{
    const LastErrorKeeper keepLastError;
    return TlsGetValue(g_ownWork.index) != nullptr;
}

long LiveComObjects() noexcept
{
    return WithState([](SharedState& state) { return state.liveComObjects; });
}

void CountComObjects(long change) noexcept
{
    WithState([&](SharedState& state) { state.liveComObjects += change; });
}

} // namespace Standin
