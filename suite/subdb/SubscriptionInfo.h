// The state of the subscription, condensed from all installed products. A record belongs to one thread, and owns the
// task memory that Load puts into it.
#pragma once

#include "suite/subdb/QvSubMgr.h"

namespace SimpleSubDBInterface {

class CSubscriptionInfo {
public:
    CSubscriptionInfo() = default;
    CSubscriptionInfo(const CSubscriptionInfo&) = delete;
    CSubscriptionInfo& operator=(const CSubscriptionInfo&) = delete;
    ~CSubscriptionInfo() { FreeBuffers(); }

    // Enters a COM apartment of its own. After a failure the members hold what had been read until then.
    HRESULT Load();

    // Frees the texts and the events. Destruction does so too.
    void FreeBuffers() noexcept;

    // As IQvSubMgr6::DaysToEvent2x gives them.
    int32_t eventValue1 = 0;
    int32_t eventValue2 = 0;
    int32_t eventKind = 0;
    wchar_t* eventText1 = nullptr;
    wchar_t* eventText2 = nullptr;
    bool eventFlag1 = true;
    int32_t eventValue3 = 0;
    bool eventFlag2 = false;
    uint32_t eventCount = 0;
    QvSubEvent* events = nullptr;

    bool notFlagged = false;
    // Some product has an account id.
    bool registered = false;
    bool eventConditionA = false;
    bool eventConditionB = false;
    bool trial = false;
    // As GetSubDBLatestDate gives them.
    int64_t settingsDate = 0;
    int64_t extendedExpiryDate = 0;

private:
    void LoadProperties();
    HRESULT LoadEvents();
};

} // namespace SimpleSubDBInterface
