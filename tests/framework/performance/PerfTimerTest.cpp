/*
 * Creates timers in a scope of their own and reads the captured log, which must hold one line for
 * a timer, whether stop or the destructor ends it.
 */
#include "framework/performance/PerfTimer.h"

#include "foundation/text/Text.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <windows.h>

namespace {

using Quenra::internal::PerfTimer;

// Multiplies in floating point so that the product cannot overflow 64 bits. At 10,000,000 ticks a
// second, 25 ticks give 2500.
long double counterInNanoseconds()
{
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return counter.QuadPart * 1e9L / frequency.QuadPart;
}

TEST(PerfTimer, LogsOneLineInNanosecondsWhetherOrNotItIsStopped)
{
    for (const bool stopped : {false, true}) {
        Testing::LogCapture log;
        const long double before = counterInNanoseconds();
        {
            PerfTimer timer(L"load");
            if (stopped)
                timer.stop();
            // A stopped timer has logged already, and the count of one after the scope shows that
            // its destructor adds nothing.
            EXPECT_EQ(log.texts().size(), stopped ? 1u : 0u);
        }
        const long double after = counterInNanoseconds();

        ASSERT_EQ(log.texts(LOG_NORMAL).size(), 1u);
        const auto fields = Faltrix::SplitString(log.texts()[0], L'|', false);
        ASSERT_THAT(fields, testing::ElementsAre(L"R4VXPerfTimer", L"load", testing::_, testing::_, testing::_));
        const int64_t start = std::stoll(fields[2]);
        const int64_t end = std::stoll(fields[3]);
        // The logged values are whole numbers, so one nanosecond is allowed for rounding at either
        // end.
        EXPECT_LE(before - 1, start);
        EXPECT_LE(start, end);
        EXPECT_LE(end, after + 1);
        EXPECT_EQ(std::stoll(fields[4]), end - start);
    }
}

TEST(PerfTimer, StoppedWhileItsLevelIsOffItLogsNothingThenOrLater)
{
    Testing::LogCapture log;
    {
        PerfTimer timer(L"load");
        log.setEnabled(LOG_NORMAL, false);
        // Stopping uses up the timer even when nothing is written, so the destructor stays silent
        // although the level is on again.
        timer.stop();
        log.setEnabled(LOG_NORMAL, true);
    }
    EXPECT_THAT(log.texts(), testing::IsEmpty());
}

} // namespace
