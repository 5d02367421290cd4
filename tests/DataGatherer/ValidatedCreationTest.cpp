#include "DataGatherer/ValidatedCreation.h"

#include "foundation/text/Path.h"
#include "foundation/trust/SuiteClassFactory.h"
#include "foundation/win/Com.h"
#include "foundation/win/Module.h"
#include "foundation/win/Thread.h"
#include "standins/common/Faults.h"
#include "standins/machine/Machine.h"
#include "standins/platform/Platform.h"
#include "standins/subscription/SubscriptionManager.h"
#include "suite/platform/TaviPlatform.h"
#include "suite/subdb/QvSubMgr.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <vector>

namespace {

using namespace Faltrix;
using namespace Quillet;
using namespace Standin;

class ValidatedCreation : public testing::Test {
protected:
    HRESULT create(REFCLSID clsid, REFIID iid, BOOL validate)
    {
        const long objects = LiveComObjects();
        void* object = this;
        const HRESULT result = QvCreateInstanceValidated(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &object, validate);
        EXPECT_EQ(object != nullptr, SUCCEEDED(result));
        if (SUCCEEDED(result))
            static_cast<IUnknown*>(object)->Release();
        EXPECT_EQ(LiveComObjects(), objects);
        return result;
    }

    HRESULT createManager() { return create(CLSID_QvSubMgr, IID_IQvSubMgr, TRUE); }

    ComInitScope apartment{COINIT_MULTITHREADED};
};

TEST_F(ValidatedCreation, TakesASignedServerThroughEitherFactory)
{
    SubscriptionManager manager;
    EXPECT_EQ(createManager(), S_OK);
    manager.setBehaviour({.firstFactory = false});
    EXPECT_EQ(createManager(), S_OK);
    manager.setBehaviour({.firstFactory = false, .secondFactory = false});
    EXPECT_EQ(createManager(), E_NOINTERFACE);
}

TEST_F(ValidatedCreation, RefusesAnUnsignedServerBeforeItCreatesAnything)
{
    const SubscriptionManager manager(SubscriptionManager::Signature::Unsigned);
    Faults faults;
    faults.failEvery(SubscriptionCall::kCreateInstance);
    EXPECT_EQ(createManager(), E_ACCESSDENIED);
    EXPECT_EQ(faults.failedCall(), "");
}

TEST_F(ValidatedCreation, JudgesTheCreationMethodAsWellAsTheFirst)
{
    SubscriptionManager manager(SubscriptionManager::Signature::Unsigned);
    manager.setBehaviour({.lentFirstMethod = true});
    {
        ComPtr<ISuiteClassFactory> factory;
        ASSERT_EQ(GetSuiteClassFactory(CLSID_QvSubMgr, CLSCTX_INPROC_SERVER, factory), S_OK);
        ASSERT_EQ(ValidateModuleOfAddress(InterfaceCodeAddress(factory.Get())), 0u);
    }
    Faults faults;
    faults.failEvery(SubscriptionCall::kCreateInstance);
    EXPECT_EQ(createManager(), E_ACCESSDENIED);
    EXPECT_EQ(faults.failedCall(), "");
}

TEST_F(ValidatedCreation, IsAPlainCreationWithoutValidation)
{
    const Platform platform;
    EXPECT_EQ(create(CLSID_TaviClientAPI, IID_ITaviClientAPI, FALSE), S_OK);
    EXPECT_EQ(create(CLSID_TaviClientAPI, IID_ITaviClientAPI, TRUE), E_NOINTERFACE);
    for (const BOOL validate : {FALSE, TRUE})
        EXPECT_EQ(QvCreateInstanceValidated(CLSID_QvSubMgr, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr, validate),
                  E_POINTER);
}

TEST(CodeAddress, IsNullWhereReadingWouldFault)
{
    void* const page = VirtualAlloc(nullptr, 1, MEM_RESERVE, PAGE_NOACCESS);
    void* table[] = {&table};
    for (void* methodTable : {page, static_cast<void*>(nullptr), static_cast<void*>(table)}) {
        EXPECT_EQ(InterfaceCodeAddress(reinterpret_cast<IUnknown*>(&methodTable)),
                  methodTable == table ? table : nullptr);
    }
    EXPECT_EQ(InterfaceCodeAddress(static_cast<IUnknown*>(page)), nullptr);
    EXPECT_EQ(InterfaceCodeAddress(nullptr), nullptr);
    VirtualFree(page, 0, MEM_RELEASE);
}

TEST(CodeAddress, LeadsToAFileOnlyInsideAModule)
{
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    wchar_t path[MAX_PATH] = L"";
    EXPECT_EQ(GetModuleFileNameOfAddress(kernel, path), 0u);
    EXPECT_EQ(path, ModulePath(kernel));

    EXPECT_EQ(GetModuleFileNameOfAddress(path, path), 5u);
    EXPECT_EQ(ValidateModuleOfAddress(path), 87u);
    EXPECT_EQ(GetModuleFileNameOfAddress(nullptr, path), 87u);
    EXPECT_EQ(GetModuleFileNameOfAddress(kernel, nullptr), 87u);
}

// A name cut to fit the buffer could be that of another file.
TEST(CodeAddress, NamesOnlyAModuleWhoseNameFitsWhole)
{
    const Testing::TempFolder folder;
    for (const size_t length : {MAX_PATH - 1, MAX_PATH}) {
        SCOPED_TRACE(length);
        const std::wstring name = L"\\QvSubMgr.dll";
        const std::wstring file = folder / std::wstring(length - folder.path().size() - name.size() - 1, L'a') + name;
        ASSERT_EQ(file.size(), length);
        CreateDirectoryW(std::wstring(FolderOf(file)).c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(StagedFile(L"unsigned\\QvSubMgr.dll").c_str(), file.c_str(), TRUE));
        const UniqueModule module(LoadLibraryW(file.c_str()));
        ASSERT_TRUE(module);

        wchar_t path[MAX_PATH] = L"";
        EXPECT_EQ(GetModuleFileNameOfAddress(module.get(), path), length < MAX_PATH ? 0u : 5u);
        EXPECT_EQ(path, length < MAX_PATH ? file : L"");
    }
}

// Loads and frees a library over and over on a thread of its own, for as long as the object lives.
class LibraryChurn {
public:
    explicit LibraryChurn(const wchar_t* name) : name_(name) { thread_.start<&LibraryChurn::run>(*this); }
    LibraryChurn(const LibraryChurn&) = delete;
    LibraryChurn& operator=(const LibraryChurn&) = delete;
    ~LibraryChurn()
    {
        stop_ = true;
        thread_.join();
    }

    unsigned rounds() const { return rounds_; }

private:
    void run() noexcept
    {
        while (!stop_) {
            FreeLibrary(LoadLibraryW(name_));
            ++rounds_;
            // Else the loader's lock passes straight from one round to the next, and a look-up that waits for it can
            // wait for seconds.
            SwitchToThread();
        }
    }

    const wchar_t* const name_;
    std::atomic<bool> stop_ = false;
    std::atomic<unsigned> rounds_ = 0;
    Thread thread_;
};

// Looks each address up in turn, a thousand times in all and at least until the churn has made a thousand rounds, on
// a thread that the test can leave behind if it never returns. Counts the answers that differ from those given in a
// calm process.
struct LookUps {
    struct Sought {
        const void* address;
        DWORD result;
        std::wstring path;
    };

    static DWORD WINAPI run(void* context)
    {
        auto& lookUps = *static_cast<LookUps*>(context);
        for (; lookUps.made < 1000 || lookUps.churn.rounds() < 1000; ++lookUps.made) {
            const Sought& sought = lookUps.sought[lookUps.made % lookUps.sought.size()];
            std::array<wchar_t, MAX_PATH> path{};
            const DWORD result = GetModuleFileNameOfAddress(sought.address, path.data());
            lookUps.wrong += result != sought.result || path.data() != sought.path;
        }
        return 0;
    }

    const std::vector<Sought> sought;
    const LibraryChurn& churn;
    unsigned made = 0;
    unsigned wrong = 0;
};

TEST(CodeAddress, IsFoundWhileAnotherThreadLoadsAndFreesALibrary)
{
    constexpr wchar_t kChurned[] = L"msimg32.dll";
    ASSERT_EQ(GetModuleHandleW(kChurned), nullptr) << "It would never be freed.";
    // Loaded as the program runs, as a server is.
    const UniqueModule late(LoadLibraryW(L"msacm32.dll"));
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const int nowhere = 0;

    const LibraryChurn churn(kChurned);
    LookUps lookUps{{{GetModuleHandleW(nullptr), ERROR_SUCCESS, ModulePath(nullptr)},
                     {kernel, ERROR_SUCCESS, ModulePath(kernel)},
                     {late.get(), ERROR_SUCCESS, ModulePath(late.get())},
                     {&nowhere, ERROR_ACCESS_DENIED, L""}},
                    churn};
    const UniqueHandle thread(CreateThread(nullptr, 0, LookUps::run, &lookUps, 0, nullptr));
    if (WaitForSingleObject(thread.get(), 60'000) != WAIT_OBJECT_0) {
        TerminateThread(thread.get(), 1);
        FAIL() << "A look-up never returned, after " << lookUps.made << ".";
    }
    EXPECT_EQ(lookUps.wrong, 0u) << "of " << lookUps.made;
}

} // namespace
