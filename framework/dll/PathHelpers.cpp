#include "framework/dll/PathHelpers.h"

#include "foundation/text/Path.h"
#include "foundation/win/Module.h"
#include "foundation/win/OrDefault.h"

#include <knownfolders.h>

namespace Quenra {
namespace {

struct ExecutableMacro {
    std::wstring_view text;
    std::wstring_view (*partOf)(std::wstring_view path);
};

constexpr ExecutableMacro kExecutableMacros[] = {
    {L"$(App.Binary)", Faltrix::FileNameOf},
    {L"$(App.Name)", Faltrix::BaseNameOf},
    {L"$(App.Folder)", Faltrix::FolderOf},
    {L"$(App.Path)", [](std::wstring_view path) { return path; }},
};

struct FolderMacro {
    std::wstring_view text;
    const KNOWNFOLDERID& folder;
};

constexpr FolderMacro kFolderMacros[] = {
    {L"$(FOLDERID_Profile)", FOLDERID_Profile},
    {L"$(FOLDERID_Desktop)", FOLDERID_Desktop},
    {L"$(FOLDERID_Documents)", FOLDERID_Documents},
    {L"$(FOLDERID_LocalAppDataLow)", FOLDERID_LocalAppDataLow},
    {L"$(FOLDERID_LocalAppData)", FOLDERID_LocalAppData},
    {L"$(FOLDERID_RoamingAppData)", FOLDERID_RoamingAppData},
    {L"$(FOLDERID_ProgramData)", FOLDERID_ProgramData},
    {L"$(FOLDERID_ProgramFiles)", FOLDERID_ProgramFiles},
    {L"$(FOLDERID_ProgramFilesX64)", FOLDERID_ProgramFilesX64},
    {L"$(FOLDERID_ProgramFilesX86)", FOLDERID_ProgramFilesX86},
    {L"$(FOLDERID_ProgramFilesCommon)", FOLDERID_ProgramFilesCommon},
    {L"$(FOLDERID_ProgramFilesCommonX64)", FOLDERID_ProgramFilesCommonX64},
    {L"$(FOLDERID_ProgramFilesCommonX86)", FOLDERID_ProgramFilesCommonX86},
};

// The first "$(name)" of the text whose name holds no dollar sign or parenthesis; empty when there is none.
std::wstring_view findMacro(std::wstring_view text)
{
    for (size_t start = text.find(L"$("); start != text.npos; start = text.find(L"$(", start + 1)) {
        const size_t end = text.find_first_of(L"$()", start + 2);
        if (end != text.npos && text[end] == L')')
            return text.substr(start, end + 1 - start);
    }
    return {};
}

} // namespace

PathHelpers::PathHelpers(std::shared_ptr<ShlObjAPI> shell, std::shared_ptr<OSInfo> osInfo,
                         std::shared_ptr<RegistryAPI> registry)
    : shell_(Faltrix::OrDefault(std::move(shell))),
      osInfo_(Faltrix::OrDefault(std::move(osInfo))),
      registry_(Faltrix::OrDefault(std::move(registry)))
{}

bool PathHelpers::expand(std::wstring& text)
{
    std::wstring expanded;
    std::wstring_view rest = text;
    for (std::wstring_view macro = findMacro(rest); !macro.empty(); macro = findMacro(rest)) {
        const size_t start = macro.data() - rest.data();
        const std::wstring value = valueOf(macro);
        expanded.append(rest.substr(0, start)).append(value.empty() ? macro : value);
        rest.remove_prefix(start + macro.size());
    }
    text = std::move(expanded.append(rest));
    return true;
}

std::wstring PathHelpers::valueOf(std::wstring_view macro) const
{
    if (macro == L"$(OS.Platform)")
        return platformName();
    if (macro == L"$(Hubwerk.InstallDir)")
        return installFolder();
    for (const auto& [text, partOf] : kExecutableMacros) {
        if (macro == text)
            return std::wstring(partOf(Faltrix::ModulePath(nullptr)));
    }
    for (const auto& [text, folder] : kFolderMacros) {
        if (macro == text)
            return Faltrix::KnownFolderPath(*shell_, folder);
    }
    return {};
}

std::wstring PathHelpers::platformName() const
{
    constexpr const wchar_t* kNamesByFlag[] = {L"win32", L"x64", L"PlatformUnknown"};
    const size_t flag = osInfo_->GetOSVersionFlag();
    return flag < std::size(kNamesByFlag) ? kNamesByFlag[flag] : L"";
}

std::wstring PathHelpers::installFolder() const
{
    std::wstring folder;
    registry_->readString(L"SOFTWARE\\VELCOR\\HUBWK", osInfo_->IsWow64() ? L"Install Dir32" : L"Install Dir", folder);
    return folder;
}

} // namespace Quenra
