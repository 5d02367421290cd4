#include "framework/status/ModuleStatus.h"

#include <gmock/gmock.h>

#include <string>

namespace {

using Quenra::moduleStatusToString;

TEST(ModuleStatus, EachNumberHasItsName)
{
    MODULE_STATUS status = 0x80000001;
    for (const wchar_t* name : {L"NOT_SUPPORTED",
                                L"UNSUCCESSFUL",
                                L"BUFFER_TOO_SMALL",
                                L"NOT_IMPLEMENTED",
                                L"INVALID_BUFFER_SIZE",
                                L"DATA_ERROR",
                                L"INVALID_HANDLE",
                                L"INVALID_PARAMETER",
                                L"NO_MEMORY",
                                L"NOT_FOUND",
                                L"ON_DEMAND_ENABLED",
                                L"PROPERTY_NOT_FOUND",
                                L"TIMEOUT",
                                L"NO_SUBSCRIBERS",
                                L"UNKNOWN_EXCEPTION",
                                L"DUPLICATE_MODULE",
                                L"PARTIAL_SUCCESS",
                                L"UWP_APP_NOT_INSTALLED",
                                L"APP_SERVICE_UNAVAILABLE",
                                L"APP_SERVICE_UNAUTHORIZED",
                                L"SESSION_INVALID",
                                L"UNKNOWN"})
        EXPECT_EQ(moduleStatusToString(status++), L"MODULE_STATUS_" + std::wstring(name));

    EXPECT_STREQ(moduleStatusToString(0), L"MODULE_STATUS_SUCCESS");
    EXPECT_STREQ(moduleStatusToString(0x800000FF), L"MODULE_STATUS_INVALID_STATE");
    EXPECT_STREQ(moduleStatusToString(1), L"MODULE_STATUS_UNKNOWN");
}

} // namespace
