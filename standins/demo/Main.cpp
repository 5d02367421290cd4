// The program behind scripts/demo. usage: demo [CULTURE]
#include "foundation/text/Format.h"
#include "standins/demo/Chain.h"
#include "standins/demo/Culture.h"
#include "standins/demo/Failure.h"
#include "standins/demo/Output.h"
#include "standins/machine/FileLog.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <exception>

namespace Demo {
namespace {

using namespace Standin;

constexpr wchar_t kDefaultCulture[] = L"fr-FR";

constexpr struct {
    const wchar_t* key;
    const wchar_t* name;
} kShownValues[] = {
    {kMainProductKey, L"culture_lookup"},
    {kQueryParams, L"culture"},
    {kQueryParams, L"lcid"},
    {kQueryParams, L"domain"},
    {kQueryParams, L"lang"},
    {kQueryParams, L"ocsku"},
};

// A column of the registry table.
Row ShownValues()
{
    Row texts;
    for (const auto& [key, name] : kShownValues)
        texts.push_back(GetText(key, name).value_or(L"(none)"));
    return texts;
}

void PrintRegistry(const Row& before, const Row& after)
{
    std::vector<Row> rows = {{L"", L"before", L"after"}};
    for (size_t index = 0; const auto& [key, name] : kShownValues) {
        const std::wstring path = Faltrix::Format(L"%s\\%s", key, name);
        rows.push_back({path.substr(std::size(kMainProductKey)), before[index], after[index]});
        ++index;
    }
    PrintTable(Faltrix::Format(L"The registry, below HKLM\\%s", kMainProductKey), rows);
}

// Selmar writes its diagnostics to the process's standard output. The C library keeps the handle that it started with,
// so the demo's own lines stay where they were.
Faltrix::UniqueHandle DivertModuleOutput()
{
    Faltrix::UniqueHandle file = Faltrix::OpenFileHandle(L"stdout.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
    SetStdHandle(STD_OUTPUT_HANDLE, file.get());
    return file;
}

void Run(const std::wstring& cultureName)
{
    const LookupCulture culture = CultureNamed(cultureName);
    const Faltrix::UniqueHandle moduleOutput = DivertModuleOutput();

    TrustRoot();
    // On the DLLs of another build, the stand-ins are signed by that build's signer (scripts/demo --signers).
    if (GetFileAttributesW(BuiltFile(L"signers\\modules-root.pem").c_str()) != INVALID_FILE_ATTRIBUTES)
        TrustRoot(L"modules-root");
    InstalledSuite suite;
    EnableFileLog();
    // There would be nothing to change on a machine that has the culture already.
    if (culture.code == CultureNamed(kStartCulture).code)
        suite.resetCulture(CultureNamed(kDefaultCulture));

    const Row before = ShownValues();
    PrintLine(Faltrix::Format(L"The suite is installed in %s, and the look-up service will answer %hs.",
                              GetText(kQueryParams, L"culture").value_or(L""), culture.code));
    PrintLine();
    const std::wstring record = Chain(suite, culture).run();

    PrintRegistry(before, ShownValues());
    PrintRecord(L"The whole record (lang_id and sku have changed; the stand-ins' other values are fixed)", record);
    PrintLine();
    // scripts/demo looks for this line.
    PrintLine(L"Every step happened.");
}

} // namespace
} // namespace Demo

int wmain(int argc, wchar_t** argv)
{
    // The reader is a Unix terminal.
    for (FILE* stream : {stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);

    try {
        Demo::Run(argc > 1 ? argv[1] : Demo::kDefaultCulture);
        return 0;
    } catch (const Demo::Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The demo's machine could not be set up (%s).\n", error.what());
    }
    return 1;
}
