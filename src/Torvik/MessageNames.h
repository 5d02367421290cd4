// The bus messages of the culture look-up module.
#pragma once

namespace Quenra::TorvikMessage {

// Handled.
inline constexpr wchar_t kCultureChange[] = L"KVX.Culture.Change";
inline constexpr wchar_t kCultureLookUp[] = L"KVX.Culture.LookUp";
inline constexpr wchar_t kSubscriptionState[] = L"Core.Subscription.SubscriptionState";

// Published.
inline constexpr wchar_t kRefreshSubscriptionState[] = L"Core.Subscription.RefreshSubscriptionState";
inline constexpr wchar_t kChangeSubscriptionState[] = L"Core.Subscription.ChangeSubscriptionState";

} // namespace Quenra::TorvikMessage
