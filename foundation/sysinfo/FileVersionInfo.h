// The strings of a file's version resource. An object reads one file and is used by one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Faltrix {

class ShlObjAPI;

namespace VersionString {
inline constexpr wchar_t kCompanyName[] = L"CompanyName";
inline constexpr wchar_t kFileDescription[] = L"FileDescription";
inline constexpr wchar_t kFileVersion[] = L"FileVersion";
inline constexpr wchar_t kProductName[] = L"ProductName";
inline constexpr wchar_t kProductVersion[] = L"ProductVersion";
} // namespace VersionString

class FileVersionInfo {
public:
    virtual ~FileVersionInfo() = default;

    // Fails, and keeps what it has, once a file has been loaded.
    virtual bool Load(const std::wstring& path);
    // From the first translation that has the string; empty when none does.
    virtual std::wstring GetString(const std::wstring& name) const;
    // From the first translation that the resource lists, whether that has the string or not.
    std::wstring GetStringOfFirstTranslation(const std::wstring& name) const;

private:
    std::vector<uint8_t> resource_;
};

// For files of the system folder: Load takes the file name alone.
class SystemFileVersionInfo : public FileVersionInfo {
public:
    explicit SystemFileVersionInfo(std::shared_ptr<ShlObjAPI> shell = nullptr);

    bool Load(const std::wstring& fileName) override;

private:
    std::shared_ptr<ShlObjAPI> shell_;
    std::wstring systemFolder_;
};

} // namespace Faltrix
