#include "DataGatherer/ValidatedCreation.h"

#include "foundation/win/Com.h"
#include "foundation/win/Module.h"
#include "standins/common/Faults.h"
#include "standins/platform/Platform.h"
#include "standins/subscription/SubscriptionManager.h"
#include "suite/platform/TaviPlatform.h"
#include "suite/subdb/QvSubMgr.h"

#include <gmock/gmock.h>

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

} // namespace
