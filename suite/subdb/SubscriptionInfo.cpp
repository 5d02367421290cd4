#include "suite/subdb/SubscriptionInfo.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "foundation/trust/SuiteClassFactory.h"
#include "suite/subdb/SubDB.h"

#include <span>
#include <utility>

namespace SimpleSubDBInterface {
namespace {

using namespace Faltrix;

constexpr wchar_t kLogSource[] = L"SubscriptionInfo";
constexpr wchar_t kLogFunction[] = L"SimpleSubDBInterface::CSubscriptionInfo::Load";

constexpr int32_t kFlaggedBit = 1;

// The manager does not say what these numbers stand for.
constexpr int32_t kConditionalEventKind = 2;
constexpr int32_t kFirstExemptValue = 7;
constexpr int32_t kLastExemptValue = 9;

// Empty when the property cannot be read.
std::wstring TextOf(const wchar_t* property)
{
    std::wstring text;
    GetSubDBString(property, text);
    return text;
}

void FreeCoTaskMemArray(QvSubEvent* events, uint32_t count) noexcept
{
    if (!events)
        return;
    for (const QvSubEvent& event : std::span(events, count)) {
        for (wchar_t* text : event.texts)
            CoTaskMemFree(text);
    }
    CoTaskMemFree(events);
}

} // namespace

HRESULT CSubscriptionInfo::Load()
{
    FreeBuffers();
    eventConditionA = false;
    eventConditionB = false;

    const ComInitScope apartment;
    LoadProperties();
    const HRESULT result = LoadEvents();
    if (FAILED(result))
        return result;

    eventConditionA = eventKind == kConditionalEventKind && eventValue1 < 0;
    eventConditionB = eventConditionA && (eventValue3 < kFirstExemptValue || eventValue3 > kLastExemptValue);
    return result;
}

void CSubscriptionInfo::FreeBuffers() noexcept
{
    CoTaskMemFree(std::exchange(eventText1, nullptr));
    CoTaskMemFree(std::exchange(eventText2, nullptr));
    FreeCoTaskMemArray(std::exchange(events, nullptr), std::exchange(eventCount, 0));
}

void CSubscriptionInfo::LoadProperties()
{
    trial = LeadingNumber(TextOf(L"trial")) != 0;
    settingsDate = GetSubDBLatestDate(L"settings");
    extendedExpiryDate = GetSubDBLatestDate(L"extended_expiry_dt");
    registered = !TextOf(L"accnt_id").empty();

    notFlagged = true;
    if (!registered) {
        const std::wstring flags = TextOf(L"flags");
        notFlagged = !flags.empty() && (LeadingNumber(flags) & kFlaggedBit) == 0;
    }
}

HRESULT CSubscriptionInfo::LoadEvents()
{
    ComPtr<IQvSubMgr6> manager;
    HRESULT result = QvCreateInstanceNoAuth(CLSID_QvSubMgr, nullptr, CLSCTX_ALL, IID_IQvSubMgr6,
                                            reinterpret_cast<void**>(manager.GetAddressOf()));
    if (SUCCEEDED(result) && !manager)
        result = E_FAIL;
    if (FAILED(result)) {
        LOG(LOG_ERROR, kLogFunction, L"Failed to create instance of IQvSubMgr6 - error 0x%X", result);
        return result;
    }

    BYTE flag1 = eventFlag1;
    BYTE flag2 = eventFlag2;
    LONG code = 0;
    result = manager->DaysToEvent2x(0, &eventValue1, &eventValue2, &eventKind, &eventText1, &eventText2, &flag1,
                                    &eventValue3, &flag2, &eventCount, &events, &code);
    eventFlag1 = flag1 != 0;
    eventFlag2 = flag2 != 0;

    if (FAILED(result)) {
        LOG(LOG_ERROR, kLogFunction, L"Failed to QvSubMgr::DaysToEvent2x - hResult 0x%X", result);
        return result;
    }
    if (code != 0) {
        LOG(LOG_ERROR, kLogFunction, L"Failed to QvSubMgr::DaysToEvent2x - lRet %ld", code);
        return HRESULT_FROM_WIN32(code);
    }
    return result;
}

} // namespace SimpleSubDBInterface
