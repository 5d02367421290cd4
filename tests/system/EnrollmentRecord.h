// The enrollment record as the platform gets it.
#pragma once

#include "framework/json/Json.h"
#include "standins/installation/EnrollmentSources.h"
#include "standins/qvutil/QvUtil.h"

#include <gtest/gtest.h>

namespace Testing {

using Record = std::map<std::wstring, std::wstring>;

// What Standin::FillEnrollmentSources and the resource library give.
inline const Record kFullRecord = {
    {L"accnt_id", L"acct-3"},
    {L"lang_id", L"fr-ca"},
    {L"aff_id", L"105"},
    {L"product_key", Standin::kPlantedKey},
    {L"pkg_id", L"pkg-1"},
    {L"flex_pkg_id", L"flex-2"},
    {L"is_trial", L"true"},
    {L"expiry_date", L"2027-01-31 23:59"},
    {L"ext_expiry_date", L"2027-02-28"},
    {L"eula_accept_date", L"2024-03-01 09:15:30"},
    {L"segment_id", L"seg-4"},
    {L"segment_type_id", L"type-5"},
    {L"segment_type_config_id", L"config-6"},
    {L"hardware_id", Standin::kHardwareId},
    {L"software_id", Standin::kSoftwareId},
    {L"os_type", L"windows"},
    {L"os_ver", L"10.0.0.64"},
    {L"sku", L"550-12"},
    {L"is_ipt", L"true"},
    {L"installed_date", L"20240229"},
    {L"cohort_id", L"7"},
    {L"cohort_name", L"Spring, wave: 2"},
    {L"ui_lcid", L"1036"},
    {L"pnv_release_name", L"R42\\spring"},
    {L"qdh_build_version", L"4.1.0.9"},
    {L"kvx_build_version", L"16,0,53,7"},
};

inline Record MembersOf(const Standin::StoredRecord& stored)
{
    namespace Json = Quenra::Json;

    EXPECT_EQ(stored.recordId, L"a053060c-3a34-11e4-8a01-005056b7244f");
    EXPECT_EQ(stored.flag, 0);
    Record record;
    if (Json::Document document; Json::parse(stored.json, document) && document.IsObject()) {
        for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member)
            EXPECT_TRUE(record.emplace(Json::textOf(member->name), Json::textOf(member->value)).second);
    }
    return record;
}

} // namespace Testing
