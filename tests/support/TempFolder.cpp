#include "tests/support/TempFolder.h"

#include "foundation/text/Format.h"

#include <windows.h>

#include <atomic>
#include <filesystem>

namespace Testing {

TempFolder::TempFolder()
{
    static std::atomic<unsigned> count;
    path_ = Faltrix::Format(L"C:\\Temp\\%lu-%u", GetCurrentProcessId(), ++count);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // A DLL that is still loaded stays behind, and goes with the prefix.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace Testing
