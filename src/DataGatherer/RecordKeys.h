// The member names of an enrollment record, and the names that the subscription service has for its share of the
// values. Both are compared exactly.
#pragma once

namespace Quillet {

namespace EnrollmentRecordKeys {

inline constexpr wchar_t kAccountId[] = L"accnt_id";
inline constexpr wchar_t kLanguageId[] = L"lang_id";
inline constexpr wchar_t kAffiliateId[] = L"aff_id";
inline constexpr wchar_t kClientId[] = L"client_id";
inline constexpr wchar_t kAppId[] = L"app_id";
inline constexpr wchar_t kProductKey[] = L"product_key";
inline constexpr wchar_t kPackageId[] = L"pkg_id";
inline constexpr wchar_t kFlexPackageId[] = L"flex_pkg_id";
inline constexpr wchar_t kIsTrial[] = L"is_trial";
inline constexpr wchar_t kExpiryDate[] = L"expiry_date";
inline constexpr wchar_t kExtendedExpiryDate[] = L"ext_expiry_date";
inline constexpr wchar_t kEulaAcceptDate[] = L"eula_accept_date";
inline constexpr wchar_t kSegmentId[] = L"segment_id";
inline constexpr wchar_t kSegmentTypeId[] = L"segment_type_id";
inline constexpr wchar_t kSegmentTypeConfigId[] = L"segment_type_config_id";
inline constexpr wchar_t kHardwareId[] = L"hardware_id";
inline constexpr wchar_t kSoftwareId[] = L"software_id";
inline constexpr wchar_t kOsType[] = L"os_type";
inline constexpr wchar_t kOsVersion[] = L"os_ver";
inline constexpr wchar_t kSku[] = L"sku";
inline constexpr wchar_t kIsInProductTransaction[] = L"is_ipt";
inline constexpr wchar_t kInstalledDate[] = L"installed_date";
inline constexpr wchar_t kCohortId[] = L"cohort_id";
inline constexpr wchar_t kCohortName[] = L"cohort_name";
inline constexpr wchar_t kUiLcid[] = L"ui_lcid";
inline constexpr wchar_t kPnvReleaseName[] = L"pnv_release_name";
inline constexpr wchar_t kQdhBuildVersion[] = L"qdh_build_version";
inline constexpr wchar_t kKvxBuildVersion[] = L"kvx_build_version";
inline constexpr wchar_t kAdditionalInfo[] = L"AdditionalInfo";
inline constexpr wchar_t kEventLabel[] = L"Event.Label";

} // namespace EnrollmentRecordKeys

namespace SubscriptionPropertyKeys {

inline constexpr wchar_t kTrial[] = L"trial";
inline constexpr wchar_t kPackageId[] = L"package_id";
inline constexpr auto& kFlexPackageId = EnrollmentRecordKeys::kFlexPackageId;
inline constexpr wchar_t kExpiryDate[] = L"settings";
inline constexpr wchar_t kExtendedExpiryDate[] = L"extended_expiry_dt";
inline constexpr auto& kProductKey = EnrollmentRecordKeys::kProductKey;
inline constexpr auto& kAccountId = EnrollmentRecordKeys::kAccountId;
inline constexpr wchar_t kSegmentId[] = L"segmentid";
inline constexpr wchar_t kSegmentTypeId[] = L"segmenttypeid";
inline constexpr wchar_t kSegmentTypeConfigId[] = L"segmenttypeconfigid";
inline constexpr wchar_t kInstalled[] = L"installed";
inline constexpr wchar_t kAppLanguage[] = L"applang";
inline constexpr wchar_t kAffiliateId[] = L"affid";

} // namespace SubscriptionPropertyKeys

// A subscription property and the record key that depends on it.
struct SubscriptionKey {
    const wchar_t* property;
    const wchar_t* recordKey;
};

inline constexpr SubscriptionKey kSubscriptionKeys[] = {
    {SubscriptionPropertyKeys::kTrial, EnrollmentRecordKeys::kIsTrial},
    {SubscriptionPropertyKeys::kPackageId, EnrollmentRecordKeys::kPackageId},
    {SubscriptionPropertyKeys::kFlexPackageId, EnrollmentRecordKeys::kFlexPackageId},
    {SubscriptionPropertyKeys::kExpiryDate, EnrollmentRecordKeys::kExpiryDate},
    {SubscriptionPropertyKeys::kExtendedExpiryDate, EnrollmentRecordKeys::kExtendedExpiryDate},
    {SubscriptionPropertyKeys::kProductKey, EnrollmentRecordKeys::kProductKey},
    {SubscriptionPropertyKeys::kAccountId, EnrollmentRecordKeys::kAccountId},
    {SubscriptionPropertyKeys::kSegmentId, EnrollmentRecordKeys::kSegmentId},
    {SubscriptionPropertyKeys::kSegmentTypeId, EnrollmentRecordKeys::kSegmentTypeId},
    {SubscriptionPropertyKeys::kSegmentTypeConfigId, EnrollmentRecordKeys::kSegmentTypeConfigId},
    {SubscriptionPropertyKeys::kInstalled, EnrollmentRecordKeys::kInstalledDate},
    {SubscriptionPropertyKeys::kAppLanguage, EnrollmentRecordKeys::kLanguageId},
    {SubscriptionPropertyKeys::kAffiliateId, EnrollmentRecordKeys::kAffiliateId},
};

} // namespace Quillet
