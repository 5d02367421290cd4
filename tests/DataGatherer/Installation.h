// A machine on which every source of the enrollment record has a value of its own.
#pragma once

#include "standins/installation/EnrollmentSources.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "standins/qvutil/QvUtil.h"

#include <filesystem>
#include <optional>

namespace Testing {

inline constexpr wchar_t kAllyframeOemKey[] = L"SOFTWARE\\Velcor\\Allyframe\\OEM";

struct Installation {
    Installation() { Standin::FillEnrollmentSources(*platform, *subscriptions); }

    ~Installation()
    {
        std::error_code ignored;
        for (const wchar_t* product : {L"Allyframe", L"KVX"})
            std::filesystem::remove_all(ProductFolder(product), ignored);
    }

    static std::wstring ProductFolder(const std::wstring& product) { return L"C:\\Program Files\\Velcor\\" + product; }

    static void WritePartnerIni(const std::wstring& product, const std::string& text)
    {
        Standin::WriteFileBytes(ProductFolder(product) + L"\\oeminfo\\B1\\ZYLTA.ini", text);
    }

    std::optional<Standin::Platform> platform{std::in_place};
    std::optional<Standin::SubscriptionManager> subscriptions{std::in_place};
};

} // namespace Testing
