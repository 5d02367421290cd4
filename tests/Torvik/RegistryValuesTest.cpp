#include "Torvik/RegistryValues.h"
#include "standins/machine/Registry.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

constexpr wchar_t kKey[] = L"SOFTWARE\\Velcor\\KVX";

TEST(ReadRegValue, GivesFalseAndALogLineWhenMemoryRunsOut)
{
    Standin::SetText(kKey, L"culture_lookup", L"de-DE");
    const Testing::LogCapture log;
    bool read = false;
    std::wstring value;
    int failures = 0;
    for (int number = 1;; ++number) {
        SCOPED_TRACE(number);
        value = L"untouched";
        const bool reached = Testing::FailAllocation(
            number, Testing::Threads::Calling, [&] { read = Quenra::readRegValue(kKey, L"culture_lookup", value); });
        if (!reached)
            break;
        EXPECT_FALSE(read);
        EXPECT_EQ(value, L"untouched");
        ++failures;
    }
    EXPECT_TRUE(read);
    EXPECT_EQ(value, L"de-DE");
    EXPECT_GT(failures, 0);
    EXPECT_THAT(log.texts(LOG_INFORMATION),
                Contains(L"Failed on reading SOFTWARE\\Velcor\\KVX/culture_lookup from registry hr = e "));
}

} // namespace
