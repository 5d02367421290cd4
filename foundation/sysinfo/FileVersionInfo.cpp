#include "foundation/sysinfo/FileVersionInfo.h"

#include "foundation/sysinfo/ShlObjAPI.h"
#include "foundation/text/Format.h"
#include "foundation/text/Text.h"
#include "foundation/win/OrDefault.h"

#include <span>

namespace Faltrix {
namespace {

struct Translation {
    WORD language;
    WORD codePage;
};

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
    // The lengths are the file's own claims, so each is cut at the end of the resource.
    const auto query = [this]<typename T>(const std::wstring& block, size_t unitSize, std::span<const T>& result) {
        void* value = nullptr;
        UINT length = 0;
        if (resource_.empty() || !VerQueryValueW(resource_.data(), block.c_str(), &value, &length))
            return false;
        const ptrdiff_t room = std::to_address(resource_.end()) - static_cast<const uint8_t*>(value);
        const size_t bytes = value && room > 0 ? std::min<size_t>(length * unitSize, room) : 0;
        result = {static_cast<const T*>(value), bytes / sizeof(T)};
        return true;
    };

    std::span<const Translation> translations;
    query(L"\\VarFileInfo\\Translation", 1, translations);
    for (const auto& [language, codePage] : translations) {
        std::span<const wchar_t> text;
        if (query(Format(L"\\StringFileInfo\\%04X%04X\\%s", language, codePage, name), sizeof(wchar_t), text))
            return std::wstring(UpToNul(text));
    }
    return {};
}

SystemFileVersionInfo::SystemFileVersionInfo(std::shared_ptr<ShlObjAPI> shell) : shell_(OrDefault(std::move(shell))) {}

bool SystemFileVersionInfo::Load(const std::wstring& fileName)
{
    if (systemFolder_.empty())
        systemFolder_ = KnownFolderPath(*shell_, FOLDERID_System);
    return FileVersionInfo::Load(systemFolder_ + L'\\' + fileName);
}

} // namespace Faltrix
