#include "Selmar/Console.h"

#include "foundation/text/Convert.h"
#include "foundation/win/Handles.h"

namespace Quenra::internal {

void writeLine(std::wstring text)
{
    // A host that runs as a service has no standard output.
    const HANDLE output = Faltrix::NullIfInvalid(GetStdHandle(STD_OUTPUT_HANDLE));
    if (!output)
        return;

    text += L"\r\n";
    DWORD written = 0;
    if (DWORD mode = 0; GetConsoleMode(output, &mode)) {
        WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = Faltrix::ToNarrow(text, CP_UTF8);
    WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace Quenra::internal
