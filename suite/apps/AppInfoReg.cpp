#include "suite/apps/AppInfoReg.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "foundation/win/Locks.h"
#include "suite/registry/QvRegStorage.h"

#include <algorithm>
#include <array>

using namespace Faltrix;

namespace {

constexpr wchar_t kLogSource[] = L"QvObjReg_Helper";
constexpr wchar_t kLogFunction[] = L"CAppInfoReg::QueryAppList";

constexpr DWORD kMutexWaitMilliseconds = 7000;

constexpr std::array<std::wstring_view, 8> kProductOrder = {kMainProductCode, L"RQA", L"JVB", L"XTCE",
                                                            L"YLD",           L"QPT", L"GWP", L"HNZ"};

ptrdiff_t RankOf(std::wstring_view code) noexcept
{
    const auto isCode = [&](std::wstring_view known) { return EqualsIgnoreCase(known, code); };
    return std::ranges::find_if(kProductOrder, isCode) - kProductOrder.begin();
}

} // namespace

bool ProductCodeRank(const wchar_t* left, const wchar_t* right) noexcept
{
    return RankOf(OrEmpty(left)) < RankOf(OrEmpty(right));
}

CAppInfoReg::CAppInfoReg(std::unique_ptr<CQvTORVBaseStorage> storage, UniqueHandle mutex) noexcept
    : mutex_(std::move(mutex)), storage_(std::move(storage))
{}

CAppInfoReg CAppInfoReg::ForLocalMachine()
{
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kAppListMutexName));
    auto storage = std::make_unique<CQvRegStorage>();
    storage->SetRoot(L"HKEY_LOCAL_MACHINE");
    return {std::move(storage), std::move(mutex)};
}

DWORD CAppInfoReg::QueryAppList(DWORD* count, wchar_t*** list)
{
    const TimedMutexLock lock(mutex_.get(), kMutexWaitMilliseconds);
    LOG(LOG_NORMAL, kLogFunction, L"\r\n");
    LOG(LOG_NORMAL, kLogFunction, L"Enter QueryAppList()");
    const DWORD result = ReadIntoTaskMemory(count, list);
    LOG(LOG_NORMAL, kLogFunction, L"Leave QueryAppList(). Return Code: %ld", result);
    return result;
}

DWORD CAppInfoReg::QueryAppList(AppList& list)
{
    DWORD count = 0;
    wchar_t** codes = nullptr;
    const DWORD result = QueryAppList(&count, &codes);
    list.Adopt(count, codes);
    return result;
}

bool CAppInfoReg::QueryAppList(std::vector<std::wstring>& list)
{
    std::vector<std::wstring> codes;
    if (ReadSorted(codes) != ERROR_SUCCESS)
        return false;
    list.insert(list.end(), std::make_move_iterator(codes.begin()), std::make_move_iterator(codes.end()));
    return true;
}

DWORD CAppInfoReg::ReadIntoTaskMemory(DWORD* count, wchar_t*** list)
{
    if (!count || !list) {
        LOG(LOG_ERROR, kLogFunction, L"..pdwAppCount or pppAppIDList is NULL");
        return ERROR_INVALID_PARAMETER;
    }
    *count = 0;
    *list = nullptr;

    std::vector<std::wstring> codes;
    if (const DWORD error = ReadSorted(codes))
        return error;
    if (codes.empty()) {
        LOG(LOG_NORMAL, kLogFunction, L"..Empty AppInfo List");
        return ERROR_SUCCESS;
    }

    AppList copies;
    if (!copies.Assign(codes)) {
        LOG(LOG_ERROR, kLogFunction, L"..Failed to allocate memory");
        return ERROR_OUTOFMEMORY;
    }
    copies.Detach(*count, *list);
    return ERROR_SUCCESS;
}

DWORD CAppInfoReg::ReadSorted(std::vector<std::wstring>& codes)
{
    if (!storage_) {
        LOG(LOG_ERROR, kLogFunction, L"..Storage object isn't initialized");
        return ERROR_INVALID_HANDLE;
    }

    LOG(LOG_NORMAL, kLogFunction, L"..Try to read App Info list from %s", kAppListKey);
    const DWORD error = storage_->EnumSubKeys(kAppListKey, codes);
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) {
        LOG(LOG_ERROR, kLogFunction, L"..Failed to get list from %s", kAppListKey);
        return error;
    }
    std::ranges::stable_sort(codes, ProductCodeRank, [](const std::wstring& code) { return code.c_str(); });
    return ERROR_SUCCESS;
}
