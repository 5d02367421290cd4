// What add_module_dll promises, read from the files that it made.
#include "foundation/text/Convert.h"
#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"
#include "standins/machine/Machine.h"

#include <gmock/gmock.h>

#include <span>

namespace {

using namespace testing;

// Every one is part of Windows itself, unlike a compiler's run-time library that may also lie in the system folder.
constexpr const wchar_t* kSystemDlls[] = {
    L"advapi32.dll", L"bcrypt.dll",   L"crypt32.dll", L"kernel32.dll", L"msvcrt.dll",
    L"ole32.dll",    L"oleaut32.dll", L"psapi.dll",   L"shell32.dll",  L"shlwapi.dll",
    L"user32.dll",   L"version.dll",  L"wininet.dll", L"wintrust.dll", L"ws2_32.dll",
};

class DllImage : public TestWithParam<const wchar_t*> {
protected:
    void SetUp() override { ASSERT_TRUE(image_) << "Error " << GetLastError(); }

    template <typename T>
    const T* at(DWORD offset) const
    {
        return reinterpret_cast<const T*>(reinterpret_cast<const char*>(image_.get()) + offset);
    }

    const IMAGE_NT_HEADERS64& headers() const { return *at<IMAGE_NT_HEADERS64>(at<IMAGE_DOS_HEADER>(0)->e_lfanew); }
    const IMAGE_DATA_DIRECTORY& directory(int index) const { return headers().OptionalHeader.DataDirectory[index]; }

    const std::wstring path = Standin::BuiltFile(GetParam());

private:
    Faltrix::UniqueModule image_{LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)};
};

std::string DllName(const TestParamInfo<const wchar_t*>& info)
{
    return Faltrix::ToNarrow(Faltrix::BaseNameOf(info.param), CP_UTF8);
}

INSTANTIATE_TEST_SUITE_P(Built, DllImage,
                         Values(L"stage\\TestModule.dll", L"bin\\Quillet.dll", L"bin\\Selmar.dll", L"bin\\Torvik.dll"),
                         DllName);

TEST_P(DllImage, ExportsTheFourFunctionsAndNothingElse)
{
    const auto& exports = *at<IMAGE_EXPORT_DIRECTORY>(directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
    std::vector<std::string> names;
    for (const DWORD name : std::span(at<DWORD>(exports.AddressOfNames), exports.NumberOfNames))
        names.push_back(at<char>(name));

    EXPECT_THAT(names, ElementsAre("CreateObject", "GetVersionNum", "GetVersionStr", "ReleaseObject"));
    EXPECT_EQ(exports.NumberOfFunctions, 4u);
}

TEST_P(DllImage, ImportsFromWindowsAlone)
{
    std::vector<std::wstring> names;
    for (auto* import = at<IMAGE_IMPORT_DESCRIPTOR>(directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
         import->Name; ++import)
        names.push_back(Faltrix::ToLowerAscii(Faltrix::ToWide(at<char>(import->Name), CP_ACP)));

    EXPECT_THAT(names, AllOf(Contains(L"kernel32.dll"), Each(AnyOfArray(kSystemDlls))));
    EXPECT_EQ(directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).Size, 0u);
}

TEST_P(DllImage, HasAslrDepAndStackProtection)
{
    constexpr WORD kWanted = IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE | IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA |
                             IMAGE_DLLCHARACTERISTICS_NX_COMPAT;
    EXPECT_EQ(headers().FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(headers().OptionalHeader.DllCharacteristics & kWanted, kWanted);
    EXPECT_NE(directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 0u);
    // The text comes with the function that a failed stack check calls.
    EXPECT_TRUE(Standin::ReadFileBytes(path).find("stack smashing detected") != std::string::npos);
}

TEST_P(DllImage, HasAVersionResource)
{
    std::vector<char> resource(GetFileVersionInfoSizeW(path.c_str(), nullptr));
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, resource.size(), resource.data()));
    const auto text = [&](const std::wstring& name) -> std::wstring {
        void* value = nullptr;
        UINT size = 0;
        VerQueryValueW(resource.data(), (L"\\StringFileInfo\\040904B0\\" + name).c_str(), &value, &size);
        return size ? static_cast<const wchar_t*>(value) : L"";
    };

    EXPECT_EQ(text(L"FileVersion"), L"2.1.0.0");
    EXPECT_EQ(text(L"OriginalFilename"), Faltrix::FileNameOf(path));
    EXPECT_NE(text(L"FileDescription"), L"");

    // The tests run on a development build, whose DLLs must not pass for those of a production build.
    void* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(resource.data(), L"\\", &fixed, &size) && size == sizeof(VS_FIXEDFILEINFO));
    const auto& info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(info.dwFileFlags & info.dwFileFlagsMask, static_cast<DWORD>(VS_FF_SPECIALBUILD));
    EXPECT_THAT(text(L"SpecialBuild"), StartsWith(L"Development build"));
}

} // namespace
