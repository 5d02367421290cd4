// Collects what the process writes to the debugger, for as long as it lives. For one thread, and one at a time.
#pragma once

#include <string>
#include <vector>

namespace Testing {

class DebuggerOutput {
public:
    DebuggerOutput();
    DebuggerOutput(const DebuggerOutput&) = delete;
    DebuggerOutput& operator=(const DebuggerOutput&) = delete;
    ~DebuggerOutput();

    std::vector<std::wstring> lines;

private:
    void* handler_;
};

} // namespace Testing
