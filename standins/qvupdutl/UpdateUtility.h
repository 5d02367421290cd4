// Installs the stand-in for the suite's update utility, qvupdutl.exe, and reads what its runs recorded. One at a time,
// used by one thread. Link standin_qvupdutl, which also builds the program.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Standin {

class UpdateUtility {
public:
    // Without the program's own name.
    using Arguments = std::vector<std::wstring>;

    // Copies the program into the folder and names that in the suite's "Install Dir" value.
    explicit UpdateUtility(const std::wstring& folder = L"C:\\Program Files\\Velcor\\Update");
    UpdateUtility(const UpdateUtility&) = delete;
    UpdateUtility& operator=(const UpdateUtility&) = delete;
    // Waits for the runs that are under way.
    ~UpdateUtility();

    // Waits until no copy of the program in the list of processes is running, and returns the runs since the last
    // call. A copy that has only just been started may not be listed yet, so a caller that must be sure to see every
    // run waits for the programs it knows of first.
    std::vector<Arguments> takeRuns();

private:
    std::wstring program_;
};

} // namespace Standin
