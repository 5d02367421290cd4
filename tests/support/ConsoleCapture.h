// Collects what is written to the process's standard output handle for as long as it lives. The test runner's own
// output goes through the C library, which keeps the handle that it started with.
#pragma once

#include "foundation/text/Convert.h"
#include "foundation/win/Handles.h"
#include "standins/machine/Machine.h"
#include "tests/support/TempFolder.h"

#include <vector>

namespace Testing {

class ConsoleCapture {
public:
    ConsoleCapture() { SetStdHandle(STD_OUTPUT_HANDLE, file_.get()); }
    ~ConsoleCapture() { SetStdHandle(STD_OUTPUT_HANDLE, replaced_); }

    // The whole lines that were written since the last call.
    std::vector<std::wstring> takeLines()
    {
        const std::string bytes = Standin::ReadFileBytes(path_);
        std::vector<std::wstring> lines;
        for (size_t end = 0; (end = bytes.find("\r\n", taken_)) != std::string::npos; taken_ = end + 2)
            lines.push_back(Faltrix::ToWide(bytes.substr(taken_, end - taken_), CP_UTF8));
        return lines;
    }

private:
    TempFolder folder_;
    std::wstring path_ = folder_ / L"console.txt";
    Faltrix::UniqueHandle file_ = Faltrix::OpenFileHandle(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
    HANDLE replaced_ = GetStdHandle(STD_OUTPUT_HANDLE);
    size_t taken_ = 0;
};

} // namespace Testing
