#include "standins/qvutil/QvUtil.h"

#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"

namespace Standin {
namespace {

constexpr wchar_t kPlatformKey[] = L"SOFTWARE\\Velcor\\Platform";
constexpr wchar_t kFolderValue[] = L"qvutil64_install_dir";

} // namespace

std::wstring InstallQvUtil(const std::wstring& folder)
{
    std::wstring path = InstallFile(StagedFile(L"QvUtil.dll"), folder);
    SetText(kPlatformKey, kFolderValue, folder);
    return path;
}

void UninstallQvUtil()
{
    DeleteValue(kPlatformKey, kFolderValue);
}

} // namespace Standin
