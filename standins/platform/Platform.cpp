#include "standins/platform/Platform.h"

#include "foundation/win/Com.h"
#include "foundation/win/Module.h"
#include "standins/common/Faults.h"
#include "standins/machine/Machine.h"
#include "suite/platform/TaviPlatform.h"

namespace Standin {
namespace {

constexpr CLSID kClasses[] = {CLSID_TaviClientAPI, CLSID_TaviGenericCacheObject};

std::wstring TextOf(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// Copied only once: COM may keep the DLL loaded, and so locked, after a Platform has gone.
const std::wstring& InstalledServer()
{
    static const std::wstring path = InstallFile(StagedFile(L"TaviPlatform.dll"), L"C:\\Program Files\\Velcor\\Tavi");
    return path;
}

} // namespace

Platform::Platform() : server_(LoadLibraryW(InstalledServer().c_str()))
{
    if (!server_ || !Faltrix::BindExport(server_.get(), kAttachBackendExport, attach_))
        Check(ERROR_MOD_NOT_FOUND, InstalledServer());
    for (const CLSID& clsid : kClasses)
        RegisterComServer(clsid, InstalledServer());
    attach_(this);
}

Platform::~Platform()
{
    attach_(nullptr);
    for (const CLSID& clsid : kClasses)
        UnregisterComServer(clsid);
}

void Platform::setCacheEntry(const std::wstring& recordId, const std::wstring& name, const std::wstring& text)
{
    const std::scoped_lock lock(mutex_);
    cache_[{recordId, name}] = text;
}

void Platform::setCohortEntry(const std::wstring& text)
{
    setCacheEntry(ContextStoreId, L"Tavi_Cohort_V1", text);
}

std::vector<StoredRecord> Platform::takeRecords()
{
    const std::scoped_lock lock(mutex_);
    return std::exchange(records_, {});
}

void Platform::beforeStoring(std::function<void()> action)
{
    beforeStoring_ = std::move(action);
}

HRESULT Platform::store(BSTR recordId, BSTR json, short flag) noexcept
try {
    const OwnWork ownWork;
    if (beforeStoring_)
        beforeStoring_();
    const std::scoped_lock lock(mutex_);
    records_.push_back({TextOf(recordId), TextOf(json), flag});
    return S_OK;
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

HRESULT Platform::lookUp(BSTR recordId, BSTR name, BSTR* value) noexcept
try {
    const OwnWork ownWork;
    const std::scoped_lock lock(mutex_);
    if (const auto entry = cache_.find({TextOf(recordId), TextOf(name)}); entry != cache_.end())
        *value = Faltrix::MakeBstr(entry->second).release();
    return S_OK;
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

} // namespace Standin
