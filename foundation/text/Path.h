// Taking Windows paths apart, as text only: nothing here touches the disk. The views point into the argument.
#pragma once

#include <string>
#include <string_view>

namespace Faltrix {

// "C:\a\b.dll" gives "b.dll".
constexpr std::wstring_view FileNameOf(std::wstring_view path)
{
    return path.substr(path.find_last_of(L"\\/:") + 1);
}

// "C:\a\b.dll" gives "C:\a\".
constexpr std::wstring_view FolderOf(std::wstring_view path)
{
    return path.substr(0, path.size() - FileNameOf(path).size());
}

// "C:\a\b.dll" gives "b".
constexpr std::wstring_view BaseNameOf(std::wstring_view path)
{
    const std::wstring_view name = FileNameOf(path);
    return name.substr(0, name.rfind(L'.'));
}

// "C:\a\b.dll" gives ".dll".
constexpr std::wstring_view ExtensionOf(std::wstring_view path)
{
    return FileNameOf(path).substr(BaseNameOf(path).size());
}

inline std::wstring WithTrailingBackslash(std::wstring_view folder)
{
    std::wstring result(folder);
    if (!result.ends_with(L'\\'))
        result += L'\\';
    return result;
}

} // namespace Faltrix
