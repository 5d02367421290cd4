// Where the control class puts what the server reads, under HKEY_LOCAL_MACHINE.
#pragma once

namespace Standin::SubscriptionDatabase {

inline constexpr wchar_t kRootKey[] = L"SOFTWARE\\Standins\\Subscription";
// The bytes of a SubscriptionBehaviour.
inline constexpr wchar_t kBehaviourValue[] = L"Behaviour";
// A subkey for each product, and in that a value for each property.
inline constexpr wchar_t kProductsKey[] = L"SOFTWARE\\Standins\\Subscription\\Products";

} // namespace Standin::SubscriptionDatabase
