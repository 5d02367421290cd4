// QvSubMgr.dll: an in-process COM server that answers from the database of Database.h. Its objects are free-threaded.
#include "foundation/text/Path.h"
#include "foundation/trust/SuiteClassFactory.h"
#include "foundation/win/Handles.h"
#include "foundation/win/Module.h"
#include "standins/common/ComObject.h"
#include "standins/subscription/Database.h"
#include "standins/subscription/SubscriptionManager.h"
#include "suite/subdb/QvSubMgr.h"

#include <shlwapi.h>

#include <atomic>
#include <string>
#include <vector>

namespace Standin {
namespace {

using namespace Faltrix;
using namespace SubscriptionDatabase;

SubscriptionBehaviour ReadBehaviour()
{
    SubscriptionBehaviour behaviour;
    DWORD size = sizeof(behaviour);
    RegGetValueW(HKEY_LOCAL_MACHINE, kRootKey, kBehaviourValue, RRF_RT_REG_BINARY, nullptr, &behaviour, &size);
    return behaviour;
}

void PutNumber(VARIANT& variant, LONG number)
{
    variant.vt = VT_I4;
    variant.lVal = number;
}

// An empty text goes out as a null string, as COM allows.
void PutText(VARIANT& variant, const wchar_t* text)
{
    variant.vt = VT_BSTR;
    variant.bstrVal = *text ? SysAllocString(text) : nullptr;
}

void PutStatus(VARIANT& status, bool found, const SubscriptionBehaviour& behaviour)
{
    PutNumber(status, found ? kSubscriptionStatusOk : kSubscriptionStatusNotFound);
    if (behaviour.statusAsText)
        VariantChangeType(&status, &status, 0, VT_BSTR);
}

bool PutProperty(HKEY product, const wchar_t* name, VARIANT& value)
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(product, name, nullptr, &type, nullptr, &size))
        return false;

    if (type == REG_DWORD) {
        PutNumber(value, 0);
        return !RegGetValueW(product, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value.lVal, &size);
    }
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1);
    if (RegGetValueW(product, nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &size))
        return false;
    PutText(value, text.data());
    return true;
}

wchar_t* TaskText(const wchar_t* text)
{
    wchar_t* copy = nullptr;
    SHStrDupW(text, &copy);
    return copy;
}

class Subscription final : public ComObject<IQvSubInfo> {
public:
    Subscription(UniqueKey product, const SubscriptionBehaviour& behaviour)
        : product_(std::move(product)), behaviour_(behaviour)
    {}

    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetProperty(BSTR name, VARIANT* status, VARIANT* value) override
    {
        if (ShouldFail(SubscriptionCall::kGetProperty))
            return E_FAIL;
        const bool found = PutProperty(product_.get(), name, *value);
        PutStatus(*status, found, behaviour_);
        return found ? behaviour_.propertyResult : S_OK;
    }

private:
    void* find(REFIID iid) override
    {
        const bool offered =
            iid == IID_IUnknown || (iid == IID_IQvSubInfo && !ShouldFail(SubscriptionCall::kQuerySubInfo));
        return offered ? static_cast<IQvSubInfo*>(this) : nullptr;
    }

    UniqueKey product_;
    SubscriptionBehaviour behaviour_;
};

class Manager final : public ComObject<IQvSubMgr, IQvSubMgr6> {
public:
    explicit Manager(const SubscriptionBehaviour& behaviour) : behaviour_(behaviour) {}

    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetSubInfo(BSTR productCode, LONG, VARIANT* status, IUnknown** subscription) override
    {
        *subscription = nullptr;
        if (ShouldFail(SubscriptionCall::kGetSubInfo))
            return E_FAIL;

        const std::wstring path = std::wstring(kProductsKey) + L'\\' + productCode;
        UniqueKey product;
        const bool found = !RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, product.put());
        PutStatus(*status, found, behaviour_);
        // An unknown product gets an object too, so that only the status tells the caller.
        return CreateComObject<Subscription>(IID_IUnknown, reinterpret_cast<void**>(subscription), std::move(product),
                                             behaviour_);
    }

    HRESULT STDMETHODCALLTYPE DaysToEvent2x(LONG, int32_t* value1, int32_t* value2, int32_t* kind, wchar_t** text1,
                                            wchar_t** text2, BYTE* flag1, int32_t* value3, BYTE* flag2,
                                            uint32_t* eventCount, QvSubEvent** events, LONG* resultCode) override
    {
        if (ShouldFail(SubscriptionCall::kDaysToEvent))
            return E_FAIL;
        *events = static_cast<QvSubEvent*>(CoTaskMemAlloc(behaviour_.eventCount * sizeof(QvSubEvent)));
        if (!*events)
            return E_OUTOFMEMORY;

        for (*eventCount = 0; *eventCount < behaviour_.eventCount; ++*eventCount)
            (*events)[*eventCount] = {{TaskText(L"event"), TaskText(L"event"), TaskText(L"event")}, {}};
        *value1 = behaviour_.value1;
        *value2 = behaviour_.value2;
        *kind = behaviour_.kind;
        *text1 = TaskText(L"first");
        *text2 = TaskText(L"second");
        *flag1 = behaviour_.flag1;
        *value3 = behaviour_.value3;
        *flag2 = behaviour_.flag2;
        *resultCode = behaviour_.resultCode;
        return S_OK;
    }

private:
    void* find(REFIID iid) override
    {
        if (iid == IID_IUnknown || iid == IID_IQvSubMgr)
            return static_cast<IQvSubMgr*>(this);
        return iid == IID_IQvSubMgr6 ? static_cast<IQvSubMgr6*>(this) : nullptr;
    }

    SubscriptionBehaviour behaviour_;
};

HRESULT CreateManager(const SubscriptionBehaviour& behaviour, REFIID iid, void** out)
{
    *out = nullptr;
    return ShouldFail(SubscriptionCall::kCreateInstance) ? E_FAIL : CreateComObject<Manager>(iid, out, behaviour);
}

bool OffersFactory(const SubscriptionBehaviour& behaviour, REFIID iid)
{
    return iid == IID_IUnknown || (iid == IID_ISuiteClassFactory && behaviour.firstFactory) ||
           (iid == IID_ISuiteClassFactory2 && behaviour.secondFactory);
}

class Factory final : public ComObject<ISuiteClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(REFIID iid, void** out) override
    {
        return CreateManager(behaviour_, iid, out);
    }

private:
    void* find(REFIID iid) override
    {
        return OffersFactory(behaviour_, iid) ? static_cast<ISuiteClassFactory*>(this) : nullptr;
    }

    SubscriptionBehaviour behaviour_ = ReadBehaviour();
};

// The DllGetClassObject of the signed copy of this file, which lies one folder above the unsigned one, or null. The
// copy stays loaded for good. Called in place of a QueryInterface, that function only answers that it knows no such
// class: the first argument that it reads as a class identifier is the object.
const void* SignedCopysClassObjectFunction()
{
    const std::wstring self = ModulePath(ThisModule());
    const std::wstring_view folder = FolderOf(self);
    const std::wstring signedCopy =
        std::wstring(FolderOf(folder.substr(0, folder.size() - 1))).append(FileNameOf(self));
    const HMODULE copy = LoadLibraryW(signedCopy.c_str());
    return copy ? reinterpret_cast<const void*>(GetProcAddress(copy, "DllGetClassObject")) : nullptr;
}

// A class object whose method table is laid out by hand, so that its first entry can lie in another module while the
// others are its own. It creates what Factory creates.
class LentFirstMethodFactory {
public:
    static HRESULT Create(const SubscriptionBehaviour& behaviour, REFIID iid, void** out)
    {
        const void* const firstMethod = SignedCopysClassObjectFunction();
        if (!firstMethod)
            return E_FAIL;
        if (!OffersFactory(behaviour, iid))
            return E_NOINTERFACE;
        *out = new LentFirstMethodFactory(firstMethod, behaviour);
        return S_OK;
    }

    LentFirstMethodFactory(const LentFirstMethodFactory&) = delete;
    LentFirstMethodFactory& operator=(const LentFirstMethodFactory&) = delete;

private:
    struct MethodTable {
        const void* queryInterface;
        ULONG(STDMETHODCALLTYPE* addRef)(LentFirstMethodFactory*);
        ULONG(STDMETHODCALLTYPE* release)(LentFirstMethodFactory*);
        HRESULT(STDMETHODCALLTYPE* createInstance)(LentFirstMethodFactory*, REFIID, void**);
    };

    LentFirstMethodFactory(const void* firstMethod, const SubscriptionBehaviour& behaviour)
        : ownTable_{firstMethod, addRef, release, createInstance}, behaviour_(behaviour)
    {
        CountComObjects(1);
    }
    ~LentFirstMethodFactory() { CountComObjects(-1); }

    static ULONG STDMETHODCALLTYPE addRef(LentFirstMethodFactory* self) { return ++self->references_; }

    static ULONG STDMETHODCALLTYPE release(LentFirstMethodFactory* self)
    {
        const ULONG left = --self->references_;
        if (left == 0)
            delete self;
        return left;
    }

    static HRESULT STDMETHODCALLTYPE createInstance(LentFirstMethodFactory* self, REFIID iid, void** out)
    {
        return CreateManager(self->behaviour_, iid, out);
    }

    // An interface pointer points at the address of its method table.
    const MethodTable* const table_ = &ownTable_;
    const MethodTable ownTable_;
    std::atomic<ULONG> references_ = 1;
    const SubscriptionBehaviour behaviour_;
};

} // namespace
} // namespace Standin

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    using namespace Standin;

    // COM may unload a server with each apartment, and the compiler's run-time library leaks on every unload.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<const wchar_t*>(&DllGetClassObject), &self);

    *out = nullptr;
    if (clsid != CLSID_QvSubMgr)
        return CLASS_E_CLASSNOTAVAILABLE;
    if (ShouldFail(SubscriptionCall::kGetClassObject))
        return E_FAIL;
    if (const SubscriptionBehaviour behaviour = ReadBehaviour(); behaviour.lentFirstMethod)
        return LentFirstMethodFactory::Create(behaviour, iid, out);
    return CreateComObject<Factory>(iid, out);
}
