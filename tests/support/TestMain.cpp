// The entry point of every test program.
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <exception>

namespace {

// Every test begins on a machine where the suite is not installed.
class SuiteKeyCleaner : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        for (const wchar_t* key : {L"SOFTWARE\\Velcor", L"SOFTWARE\\Velcor.logging", L"SOFTWARE\\Wow6432Node\\Velcor"})
            Standin::DeleteKey(key);
    }
};

} // namespace

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleMock(&argc, argv);
    try {
        Standin::TrustRoot();
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }

    testing::UnitTest::GetInstance()->listeners().Append(new SuiteKeyCleaner);
    const int result = RUN_ALL_TESTS();
    // scripts/lib/run-test-program looks for this line.
    if (result == 0)
        std::printf("\nAll tests of this program passed.\n");
    return result;
}
