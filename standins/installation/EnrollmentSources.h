// Gives every source of the enrollment record a value of its own. Link standin_installation.
#pragma once

#include "standins/platform/Platform.h"
#include "standins/subscription/SubscriptionManager.h"

namespace Standin {

inline constexpr wchar_t kSubstitute[] = L"SOFTWARE\\Velcor\\KVX\\AppInfo\\Substitute";
inline constexpr wchar_t kQueryParams[] = L"SOFTWARE\\Velcor\\KVX\\AppInfo\\Substitute\\QueryParams";
inline constexpr wchar_t kTransactionKey[] = L"SOFTWARE\\Velcor\\KVX\\Settings\\InProductTransaction";
inline constexpr wchar_t kPartnerTermsKey[] = L"SOFTWARE\\Velcor\\OemInfo\\substitute";
inline constexpr wchar_t kCoreOemKey[] = L"SOFTWARE\\Velcor\\KVX\\OEM";

inline constexpr wchar_t kProduct[] = L"RQA";
// That product's key, which must show in no log.
inline constexpr wchar_t kPlantedKey[] = L"ZQ7K-XW4P-93MV";

// Writes the registry values, installs QvUtil.dll, and adds a cohort and the registered product kProduct.
void FillEnrollmentSources(Platform& platform, SubscriptionManager& subscriptions);

} // namespace Standin
