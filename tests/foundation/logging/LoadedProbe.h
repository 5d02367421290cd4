// A freshly loaded LoggingProbe.dll, together with the trace controller that it talks to.
#pragma once

#include "foundation/win/Module.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/logging/etw/TraceController.h"
#include "tests/foundation/logging/probe/LoggingProbe.h"

namespace Testing {

class LoadedProbe {
public:
    LoadedProbe() : module_(LoadLibraryW(Standin::StagedFile(L"LoggingProbe.dll").c_str()))
    {
        Standin::Check(module_ ? ERROR_SUCCESS : GetLastError(), L"LoggingProbe.dll");
        state.trace = &controller;
        probe_ = Faltrix::FindExport<AttachProbeFunction>(module_.get(), "AttachProbe")(&state);
    }

    LoggingProbe* operator->() const { return probe_; }
    void failAllocation(int countFromNow) { state.failingAllocation = state.allocations + countFromNow; }
    void unload() { module_.reset(); }

    TraceController controller;
    ProbeState state;

private:
    Faltrix::UniqueModule module_;
    LoggingProbe* probe_ = nullptr;
};

} // namespace Testing
