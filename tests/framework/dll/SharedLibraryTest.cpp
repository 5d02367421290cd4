#include "framework/dll/SharedLibrary.h"

#include "foundation/win/Handles.h"
#include "framework/dll/DllLoader.h"
#include "framework/status/ModuleException.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScrambledText.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>

namespace {

using namespace Quenra;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

const std::wstring kBlockList = L"SOFTWARE\\Velcor\\Hubwk\\List\\";

class LibraryLoading : public testing::Test {
protected:
    std::wstring install(const std::wstring& relativePath, std::wstring_view staged = L"SampleLibrary.dll") const
    {
        const std::wstring path = folder / relativePath;
        Standin::WriteFileBytes(path, Standin::ReadFileBytes(Standin::StagedFile(staged)));
        return path;
    }

    static void listVersion(const std::wstring& fileName, const wchar_t* valueName, const wchar_t* data)
    {
        Testing::SetScrambledText(kBlockList + fileName, valueName, data);
    }

    void load(const std::wstring& fileName = L"Foo.dll", const std::shared_ptr<DllAPI>& api = nullptr) const
    {
        const SharedLibrary library({fileName, {folder.path()}}, std::make_shared<DllLoader>(api));
    }

    static bool isLoaded(const std::wstring& path) { return GetModuleHandleW(path.c_str()) != nullptr; }

    static auto failsToLoad() { return ThrowsMessage<ModuleException>(StrEq("Failed to load library")); }

    Testing::TempFolder folder;
    Testing::LogCapture log;
};

TEST_F(LibraryLoading, BindsTheFirstFileFoundForAsLongAsItLives)
{
    ASSERT_TRUE(CreateDirectoryW((folder / L"Foo.dll").c_str(), nullptr));
    const std::wstring path = install(L"second\\Foo.dll");
    install(L"third\\Foo.dll");
    Standin::SetText(L"SOFTWARE\\Velcor\\Hubwk", L"Install Dir", folder / L"second\\");
    {
        const SharedLibrary library({L"Foo.dll", {folder.path(), L"$(Hubwerk.InstallDir)", folder / L"third"}});
        EXPECT_TRUE(isLoaded(path));
        const LibraryFunctions& functions = *library.getFunctions();
        EXPECT_STREQ(static_cast<const char*>(functions.createObject(7)), "the table");
        EXPECT_STREQ(functions.getVersionStr(), "sample");
        EXPECT_EQ(functions.getVersionNum(), 42u);
        EXPECT_NE(functions.releaseObject, nullptr);
    }
    EXPECT_FALSE(isLoaded(path));
    EXPECT_THAT(log.texts(LOG_WARNING), ElementsAre(L"File does not exist."));
    EXPECT_TRUE(log.mentions(L"Loading Foo.dll from " + (folder / L"second.")));
}

TEST_F(LibraryLoading, FailsWhenNoFolderHoldsTheFile)
{
    EXPECT_THAT([&] { load(); }, failsToLoad());
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"Failed to find valid path for library: Foo.dll.",
                                                  L"Failed to load library: Foo.dll. Throwing ModuleException."));
}

// A macro without a value leaves a relative folder, which anyone who can write to the current directory can fill.
TEST_F(LibraryLoading, NeverLoadsFromBelowTheCurrentDirectory)
{
    const std::wstring below =
        Standin::InstallFile(Standin::StagedFile(L"SampleLibrary.dll"), L"C:\\Host\\$(Hubwerk.InstallDir)");
    EXPECT_THAT([] { SharedLibrary({L"SampleLibrary.dll", {L"$(Hubwerk.InstallDir)"}}); }, failsToLoad());
    EXPECT_TRUE(log.mentions(L"File exists"));
    EXPECT_TRUE(log.mentions(L"Failed to find valid path"));

    const std::wstring path = install(L"SampleLibrary.dll");
    const SharedLibrary library({L"SampleLibrary.dll", {L"$(Hubwerk.InstallDir)", folder.path()}});
    EXPECT_TRUE(isLoaded(path));
    EXPECT_FALSE(isLoaded(below));
}

TEST_F(LibraryLoading, RefusesAnUnsignedFileUnlessItIsLoadedAlready)
{
    const std::wstring path = install(L"Foo.dll", L"unsigned\\SampleLibrary.dll");
    EXPECT_THAT([&] { load(); }, failsToLoad());
    EXPECT_THAT(
        log.texts(LOG_ERROR),
        ElementsAre(L"Refused " + path + L": it has no signature that can be read. Validation agent: not available.",
                    L"LoadLibrary Failed. GLE: 5",
                    L"Failed to load library. Error code: MODULE_STATUS_UNSUCCESSFUL(2147483650).",
                    L"Failed to load library: Foo.dll.",
                    L"Failed to load library: Foo.dll. Throwing ModuleException."));
    EXPECT_FALSE(DllAPI().validateFile(path));
    EXPECT_TRUE(DllAPI().validateFile(install(L"Signed.dll")));

    const Faltrix::UniqueModule loadedByTheHost(LoadLibraryW(path.c_str()));
    EXPECT_NO_THROW(load());
    EXPECT_TRUE(isLoaded(path));
}

TEST_F(LibraryLoading, RefusesABlockedVersion)
{
    const std::wstring path = install(L"Foo.dll");
    listVersion(L"foo.dll", L"1.2.3.4", L"1.2.3.4");
    EXPECT_THAT([&] { load(); }, failsToLoad());
    EXPECT_THAT(log.texts(LOG_INFORMATION), ElementsAre(L"Blocked library: " + path + L"."));
    EXPECT_FALSE(isLoaded(path));
}

// Its empty version text is read as the empty data of the key's default value.
TEST_F(LibraryLoading, RefusesAFileThatNamesNoVersionOnceItsNameIsListed)
{
    const std::wstring path = install(L"Foo.dll", L"SampleLibraryWithoutFileVersion.dll");
    EXPECT_NO_THROW(load());
    listVersion(L"foo.dll", L"1.2.3.5", L"1.2.3.5");
    EXPECT_THAT([&] { load(); }, failsToLoad());
    EXPECT_THAT(log.texts(LOG_INFORMATION), ElementsAre(L"Blocked library: " + path + L"."));
    EXPECT_FALSE(isLoaded(path));
}

TEST_F(LibraryLoading, LoadsWhatTheBlockListDoesNotReach)
{
    listVersion(L"other-version.dll", L"1.2.3.5", L"1.2.3.5");
    listVersion(L"other-data.dll", L"1.2.3.4", L"1.2.3.5");
    Standin::SetText(kBlockList + L"plain-value.dll", L"1.2.3.4", L"1.2.3.4");
    for (const wchar_t* name : {L"wexcott.dll", L"ormsby.dll", L"pendrel.dll", L"tarnel.dll"})
        listVersion(name, L"1.2.3.4", L"1.2.3.4");

    for (const wchar_t* name : {L"other-version.dll", L"other-data.dll", L"plain-value.dll", L"Wexcott.dll",
                                L"Ormsby.dll", L"PENDREL.DLL", L"Tarnel.dll"}) {
        SCOPED_TRACE(testing::PrintToString(name));
        install(name);
        EXPECT_NO_THROW(load(name));
    }
}

TEST_F(LibraryLoading, UnloadsALibraryThatLacksAnExport)
{
    struct WithoutReleaseObject : DllAPI {
        FARPROC getProcAddress(HMODULE module, const char* name) override
        {
            return DllAPI::getProcAddress(module, std::string_view(name) == "ReleaseObject" ? "Missing" : name);
        }
    };
    const std::wstring path = install(L"Foo.dll");
    EXPECT_THAT([&] { load(L"Foo.dll", std::make_shared<WithoutReleaseObject>()); },
                ThrowsMessage<ModuleException>(StrEq("Failed to import functions from library")));
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"Failed to load ReleaseObject function from library: Foo.dll.",
                            L"Failed to import functions from library: Foo.dll. Throwing ModuleException."));
    EXPECT_FALSE(isLoaded(path));
}

TEST_F(LibraryLoading, KeepsAnExceptionOfTheLoaderToItself)
{
    struct Throwing : DllAPI {
        bool loadLibrary(const std::wstring&, HMODULE&) override { throw std::bad_alloc(); }
    };
    install(L"Foo.dll");
    EXPECT_THAT([&] { load(L"Foo.dll", std::make_shared<Throwing>()); }, failsToLoad());
    EXPECT_TRUE(log.mentions(L"Error code: MODULE_STATUS_UNKNOWN_EXCEPTION(2147483663)."));
}

} // namespace
