// The names of the bus messages through which the modules talk to one another and to the rest of the suite.
#pragma once

namespace SuiteMessages {

// To the culture look-up module.
inline constexpr wchar_t kCultureChange[] = L"KVX.Culture.Change";
inline constexpr wchar_t kCultureLookUp[] = L"KVX.Culture.LookUp";

// From the culture look-up module to the subscription service.
inline constexpr wchar_t kRefreshSubscriptionState[] = L"Core.Subscription.RefreshSubscriptionState";
inline constexpr wchar_t kChangeSubscriptionState[] = L"Core.Subscription.ChangeSubscriptionState";

// From the subscription service: its answer to a refresh, and the news of a change.
inline constexpr wchar_t kSubscriptionState[] = L"Core.Subscription.SubscriptionState";
inline constexpr wchar_t kSubscriptionUpdated[] = L"Core.Subscription.SubscriptionUpdated";

// To the enrollment module, and its answer.
inline constexpr wchar_t kEnroll[] = L"Core.TaviEnrollment.Enroll";
inline constexpr wchar_t kEnrolled[] = L"Core.TaviEnrollment.Enrolled";

// From the culture change module.
inline constexpr wchar_t kCultureChanged[] = L"PNV.CultureChanged";

} // namespace SuiteMessages
