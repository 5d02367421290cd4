#include "foundation/sysinfo/FileVersionInfo.h"

#include "foundation/sysinfo/ShlObjAPI.h"
#include "foundation/text/Format.h"
#include "foundation/text/Text.h"
#include "foundation/win/OrDefault.h"

#include <optional>
#include <span>

namespace Faltrix {
namespace {

struct Translation {
    WORD language;
    WORD codePage;
};

// The lengths are the file's own claims, so each is cut at the end of the resource.
template <typename T>
bool Query(const std::vector<uint8_t>& resource, const std::wstring& block, size_t unitSize, std::span<const T>& result)
{
    void* value = nullptr;
    UINT length = 0;
    if (resource.empty() || !VerQueryValueW(resource.data(), block.c_str(), &value, &length))
        return false;
    const ptrdiff_t room = std::to_address(resource.end()) - static_cast<const uint8_t*>(value);
    const size_t bytes = value && room > 0 ? std::min<size_t>(length * unitSize, room) : 0;
    result = {static_cast<const T*>(value), bytes / sizeof(T)};
    return true;
}

std::span<const Translation> Translations(const std::vector<uint8_t>& resource)
{
    std::span<const Translation> translations;
    Query(resource, L"\\VarFileInfo\\Translation", 1, translations);
    return translations;
}

std::optional<std::wstring> StringOf(const std::vector<uint8_t>& resource, const Translation& translation,
                                     const std::wstring& name)
{
    std::span<const wchar_t> text;
    if (!Query(resource, Format(L"\\StringFileInfo\\%04X%04X\\%s", translation.language, translation.codePage, name),
               sizeof(wchar_t), text))
        return std::nullopt;
    return std::wstring(UpToNul(text));
}

} // namespace

bool FileVersionInfo::Load(const std::wstring& path)
{
    if (!resource_.empty())
        return false;

    DWORD unused = 0;
    std::vector<uint8_t> resource(GetFileVersionInfoSizeW(path.c_str(), &unused));
    if (resource.empty() || !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(resource.size()), resource.data()))
        return false;
    resource_ = std::move(resource);
    return true;
}

std::wstring FileVersionInfo::GetString(const std::wstring& name) const
{
    for (const Translation& translation : Translations(resource_)) {
        if (std::optional<std::wstring> text = StringOf(resource_, translation, name))
            return std::move(*text);
    }
    return {};
}

std::wstring FileVersionInfo::GetStringOfFirstTranslation(const std::wstring& name) const
{
    const std::span<const Translation> translations = Translations(resource_);
    return translations.empty() ? std::wstring() : StringOf(resource_, translations.front(), name).value_or(L"");
}

SystemFileVersionInfo::SystemFileVersionInfo(std::shared_ptr<ShlObjAPI> shell) : shell_(OrDefault(std::move(shell))) {}

bool SystemFileVersionInfo::Load(const std::wstring& fileName)
{
    if (systemFolder_.empty())
        systemFolder_ = KnownFolderPath(*shell_, FOLDERID_System);
    return FileVersionInfo::Load(systemFolder_ + L'\\' + fileName);
}

} // namespace Faltrix
