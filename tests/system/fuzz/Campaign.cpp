#include "tests/system/fuzz/Campaign.h"

#include "foundation/win/Handles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace Testing {
namespace {

constexpr size_t kMillion = 1'000'000;
constexpr DWORD kHangMilliseconds = 60'000;

uint32_t Setting(const char* name)
{
    const char* const text = std::getenv(name);
    return text ? std::stoul(text) : 1;
}

std::string Printable(std::wstring_view input)
{
    constexpr size_t kMostShown = 4000;
    std::string text;
    for (const wchar_t unit : input.substr(0, kMostShown)) {
        char shown[8];
        std::snprintf(shown, sizeof(shown), unit >= L' ' && unit <= L'~' && unit != L'<' ? "%c" : "<%04X>", unit);
        text += shown;
    }
    return input.size() > kMostShown ? text + "... (" + std::to_string(input.size()) + " units)" : text;
}

// Names the input under way when the process crashes or stops making progress. It prints from a thread of its own,
// because the one that crashed may have no stack left.
class Watchdog {
public:
    Watchdog()
    {
        current_ = this;
        std::signal(SIGABRT, [](int) { OnCrash(nullptr); });
    }

    ~Watchdog()
    {
        signal(State::Finished);
        thread_.join();
        std::signal(SIGABRT, SIG_DFL);
        SetUnhandledExceptionFilter(replacedFilter_);
    }

    void begin(const std::string& description)
    {
        const std::scoped_lock lock(mutex_);
        description_ = description;
        signal(State::Running);
    }

private:
    enum class State { Running, Crashed, Finished };

    static LONG WINAPI OnCrash(EXCEPTION_POINTERS*)
    {
        current_->signal(State::Crashed);
        Sleep(INFINITE);
        return EXCEPTION_CONTINUE_SEARCH;
    }

    void signal(State state)
    {
        state_ = state;
        SetEvent(changed_.get());
    }

    void watch()
    {
        while (WaitForSingleObject(changed_.get(), kHangMilliseconds) == WAIT_OBJECT_0 && state_ == State::Running) {
        }
        if (state_ == State::Finished)
            return;
        const std::scoped_lock lock(mutex_);
        std::printf("%s on %s\n", state_ == State::Crashed ? "Crashed" : "Hung", description_.c_str());
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 1);
    }

    static inline Watchdog* current_ = nullptr;

    std::mutex mutex_;
    std::string description_;
    std::atomic<State> state_ = State::Running;
    const Faltrix::UniqueHandle changed_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    const LPTOP_LEVEL_EXCEPTION_FILTER replacedFilter_ = SetUnhandledExceptionFilter(OnCrash);
    std::thread thread_{&Watchdog::watch, this};
};

class Trials {
public:
    explicit Trials(const Judge& judge) : judge_(judge) {}

    ~Trials()
    {
        std::printf("%s: %zu inputs", testName().c_str(), inputs_);
        for (const auto& [outcome, count] : outcomes_)
            std::printf(", %zu %s", count, outcome.c_str());
        std::printf("\n");
    }

    // `settings` are those of the environment that lead to this input again.
    bool passes(const std::wstring& input, const std::string& settings)
    {
        const std::string description =
            "the input " + Printable(input) + "\nReplay: " + settings + "scripts/test bad_input " + testName();
        watchdog_.begin(description);
        ++inputs_;
        EXPECT_NO_THROW(++outcomes_[judge_(input)]);
        if (!testing::Test::HasFailure())
            return true;
        ADD_FAILURE() << "On " << description;
        return false;
    }

    bool reached(const std::string& outcome) const { return outcomes_.contains(outcome); }

private:
    static std::string testName()
    {
        const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
        return std::string(test.test_suite_name()) + '.' + test.name();
    }

    const Judge& judge_;
    Watchdog watchdog_;
    size_t inputs_ = 0;
    std::map<std::string, size_t> outcomes_;
};

const Texts& Extremes()
{
    static const Texts extremes = {
        L"",        std::wstring(kMillion, L'['), std::wstring(1 << 20, L'x'), L"\xD800", L"a\xDC00\xD800", L"\\uD800",
        L"\\uDC00", L"%n%s%n%s%1000000000d",
    };
    return extremes;
}

} // namespace

void RunMutations(const Campaign& campaign, const Judge& judge)
{
    const uint32_t firstSeed = Setting("BAD_INPUT_SEED");
    const size_t count = std::clamp<size_t>(campaign.count * Setting("BAD_INPUT_SCALE"), 1, campaign.most);

    Trials trials(judge);
    for (const std::wstring& sample : campaign.corpus.samples) {
        if (!trials.passes(sample, ""))
            return;
    }
    for (uint32_t seed = firstSeed; seed - firstSeed < count; ++seed) {
        if (!trials.passes(Mutate(campaign.corpus, seed),
                           "BAD_INPUT_SCALE=0 BAD_INPUT_SEED=" + std::to_string(seed) + ' '))
            return;
    }
    for (const std::string& outcome : campaign.outcomes)
        EXPECT_TRUE(count < campaign.count || trials.reached(outcome)) << "No input ended as: " << outcome;
}

void RunExtremes(const std::wstring& sample, const Texts& values, const Judge& judge)
{
    Texts inputs = Extremes();
    inputs.push_back(Repeated(L"{\"a\":", kMillion / 5));
    inputs.push_back(Repeated(L"\"product_key\"", kMillion / 10));
    for (const std::wstring& value : values) {
        for (const std::wstring& extreme : Extremes())
            inputs.push_back(std::wstring(sample).replace(sample.find(value), value.size(), extreme));
    }

    Trials trials(judge);
    for (const std::wstring& input : inputs) {
        if (!trials.passes(input, ""))
            return;
    }
}

} // namespace Testing
