#include "tests/foundation/logging/DebuggerOutput.h"

#include "foundation/text/Convert.h"

#include <windows.h>

namespace Testing {
namespace {

DebuggerOutput* current = nullptr;

// OutputDebugString raises an exception that carries the text. Without a debugger the wide one is followed by a narrow.
LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    if (record.ExceptionCode != static_cast<DWORD>(DBG_PRINTEXCEPTION_C))
        return EXCEPTION_CONTINUE_SEARCH;
    current->lines.push_back(Faltrix::ToWide(reinterpret_cast<const char*>(record.ExceptionInformation[1]), CP_ACP));
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

DebuggerOutput::DebuggerOutput() : handler_(AddVectoredExceptionHandler(1, OnException))
{
    current = this;
}

DebuggerOutput::~DebuggerOutput()
{
    RemoveVectoredExceptionHandler(handler_);
    current = nullptr;
}

} // namespace Testing
