// The exceptions that a thread is handling. The C++ run-time library would allocate this state at a thread's first
// throw, end the process when that fails, and keep it and a TLS index after the DLL is unloaded.
#include <windows.h>

#include <cxxabi.h>

// Laid out by the Itanium C++ ABI, section 2.2.2.
struct __cxxabiv1::__cxa_eh_globals {
    void* caughtExceptions;
    unsigned uncaughtExceptions;
};

extern "C" const IMAGE_TLS_DIRECTORY _tls_used;
extern "C" ULONG _tls_index;

namespace {

// The loader gives each thread a copy of the image's TLS section. GCC cannot address it, so that is done by hand below.
[[gnu::section(".tls$EH"), gnu::used]] abi::__cxa_eh_globals g_stateTemplate{};

// The calling thread's copies, one for each image, from its environment block. GCC 12 warns about __readgsqword.
BYTE** TlsCopies() noexcept
{
    BYTE** copies = nullptr;
    asm volatile("movq %%gs:0x58, %0" : "=r"(copies));
    return copies;
}

} // namespace

abi::__cxa_eh_globals* abi::__cxa_get_globals() noexcept
{
    BYTE* const copy = TlsCopies()[_tls_index];
    const uintptr_t offset = reinterpret_cast<uintptr_t>(&g_stateTemplate) - _tls_used.StartAddressOfRawData;
    return reinterpret_cast<__cxa_eh_globals*>(copy + offset);
}

abi::__cxa_eh_globals* abi::__cxa_get_globals_fast() noexcept
{
    return __cxa_get_globals();
}
