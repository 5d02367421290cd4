// qvupdutl.exe: records the arguments that reached it, as the C run-time library splits them.
#include "foundation/win/Handles.h"
#include "foundation/win/Locks.h"
#include "standins/machine/Registry.h"
#include "standins/qvupdutl/Record.h"

#include <span>

int wmain(int argc, wchar_t** argv) // NOLINT(bugprone-exception-escape): a failure is meant to end the program.
{
    using namespace Standin::UpdateUtilityRecord;

    std::wstring arguments;
    for (const wchar_t* argument : std::span(argv, argc).subspan(1))
        arguments.append(argument).push_back(L'\0');

    const Faltrix::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kMutexName));
    const Faltrix::TimedMutexLock lock(mutex.get(), INFINITE);
    size_t run = 0;
    while (Standin::GetValue(kRunsKey, std::to_wstring(run)))
        ++run;
    Standin::SetValue(
        kRunsKey, std::to_wstring(run),
        {REG_BINARY, {reinterpret_cast<const char*>(arguments.data()), arguments.size() * sizeof(wchar_t)}});
    return 0;
}
