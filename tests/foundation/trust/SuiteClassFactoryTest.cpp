#include "foundation/trust/SuiteClassFactory.h"

#include "foundation/win/ScopeExit.h"
#include "standins/common/ComObject.h"

#include <gmock/gmock.h>

namespace {

using namespace Faltrix;
using namespace Standin;

constexpr CLSID kServer = {0x3D1B6A90, 0x54C7, 0x4E28, {0x9A, 0x61, 0x0F, 0x72, 0xB4, 0xC8, 0x15, 0xE3}};

// Answers one factory identifier, and "creates" itself.
class Factory : public ComObject<ISuiteClassFactory> {
public:
    explicit Factory(const wchar_t* iid) { IIDFromString(iid, &iid_); }
    HRESULT STDMETHODCALLTYPE CreateInstance(REFIID iid, void** out) override { return QueryInterface(iid, out); }

private:
    void* find(REFIID iid) override { return iid == IID_IUnknown || iid == iid_ ? this : nullptr; }

    IID iid_{};
};

HRESULT CreateThrough(const wchar_t* factoryIid, REFIID wanted)
{
    const ComInitScope apartment;
    const ComPtr<Factory> factory(new Factory(factoryIid));
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(kServer, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    const ScopeExit revoke([&] { CoRevokeClassObject(cookie); });

    void* out = &out;
    const HRESULT result = QvCreateInstanceNoAuth(kServer, nullptr, CLSCTX_INPROC_SERVER, wanted, &out);
    EXPECT_EQ(out, SUCCEEDED(result) ? factory.Get() : nullptr);
    if (out == factory.Get())
        factory->Release();
    return result;
}

TEST(SuiteClassFactory, CreatesThroughEitherInterfaceAndReleasesTheFactory)
{
    for (const wchar_t* iid : {L"{FD542581-722E-45BE-BED4-62A1BE46AF03}", L"{6058502E-6069-43F4-B733-128649A20BD5}"}) {
        EXPECT_EQ(CreateThrough(iid, IID_IUnknown), S_OK) << iid;
        EXPECT_EQ(CreateThrough(iid, IID_IDispatch), E_NOINTERFACE) << iid;
    }
    EXPECT_EQ(LiveComObjects(), 0);
}

TEST(SuiteClassFactory, FailsForAnOrdinaryClassFactoryAndWithoutAnOutPointer)
{
    EXPECT_EQ(CreateThrough(L"{00000001-0000-0000-C000-000000000046}", IID_IUnknown), E_NOINTERFACE);
    EXPECT_EQ(QvCreateInstanceNoAuth(kServer, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

} // namespace
