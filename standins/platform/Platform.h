// Installs the stand-in for the client services platform, TaviPlatform.dll, for as long as the object lives, and keeps
// what the platform is handed. One at a time; any thread may use it, but no call may be under way when it goes.
//
// Link standin_platform, which also builds the DLL.
#pragma once

#include "foundation/win/Handles.h"
#include "standins/platform/PlatformBackend.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Standin {

// The calls that Faults::failEvery can fail. Each then returns E_FAIL.
namespace PlatformCall {
inline constexpr char kCreateClientApi[] = "TaviClientAPI::CreateInstance";
inline constexpr char kCreateCache[] = "TaviGenericCacheObject::CreateInstance";
inline constexpr char kSetData[] = "ITaviClientAPI::SetData";
inline constexpr char kGetData[] = "ITaviGenericCacheObject::GetData";
} // namespace PlatformCall

// What a method answers that the stand-in only keeps the place of.
constexpr HRESULT UnusedMethodResult(int position)
{
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, position);
}

struct StoredRecord {
    std::wstring recordId;
    std::wstring json;
    short flag;
};

class Platform final : private PlatformBackend {
public:
    Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    ~Platform();

    // For a name without an entry the cache answers S_OK and a null string.
    void setCacheEntry(const std::wstring& recordId, const std::wstring& name, const std::wstring& text);
    // The cache entry from which the enrollment module reads the cohort.
    void setCohortEntry(const std::wstring& text);

    // The records stored since the last call, oldest first.
    std::vector<StoredRecord> takeRecords();

    // Runs on the sender's thread before each record is stored. Set it while nothing is being sent.
    void beforeStoring(std::function<void()> action);

private:
    HRESULT store(BSTR recordId, BSTR json, short flag) noexcept override;
    HRESULT lookUp(BSTR recordId, BSTR name, BSTR* value) noexcept override;

    Faltrix::UniqueModule server_;
    AttachBackendFunction* attach_ = nullptr;
    std::function<void()> beforeStoring_;

    std::mutex mutex_;
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> cache_;
    std::vector<StoredRecord> records_;
};

} // namespace Standin
