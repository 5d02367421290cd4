#include "foundation/logging/etw/DottedVersion.h"

#include "foundation/text/Format.h"

#include <array>
#include <cwchar>

namespace ETWLogging {

std::wstring DottedVersion(const std::wstring& version)
{
    std::array<unsigned long, 4> numbers{};
    const wchar_t* next = version.c_str();
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0 && *next++ != L',')
            return version;
        wchar_t* end = nullptr;
        numbers[i] = std::wcstoul(next, &end, 10);
        if (end == next)
            return version;
        next = end;
    }
    return Faltrix::Format(L"%u.%u.%u.%u", numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace ETWLogging
