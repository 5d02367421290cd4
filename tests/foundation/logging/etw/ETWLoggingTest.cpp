/*
 * Drives the logger against a trace system played by `TraceController` and compares the bytes,
 * levels and session handles that it sends. A test calls `start()`, which makes the logger
 * register its callback. Requests made through the controller then reach that callback, and logged
 * events come back in `controller.events`. The registry and a listener are further inputs that
 * tests set before or between requests. One test goes through the system's real calls instead, and
 * the last ones check application properties and version texts without a logger.
 */
#include "foundation/logging/etw/ETWLogging.h"

#include "foundation/logging/etw/DottedVersion.h"
#include "standins/machine/Registry.h"
#include "tests/foundation/logging/etw/TraceController.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/ResourceUsage.h"
#include "tests/support/ScrambledText.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using namespace ETWLogging;
using namespace testing;
using namespace std::string_literals;
using ETWLogging::internal::ETWAppProperties;
using Standin::SetNumber;
using Testing::GuidText;
using Testing::SetScrambledText;
using Testing::TraceController;

// Both handles need more than 32 bits. Cut to 32 bits they would become 1 and 2, and the
// comparisons would fail.
constexpr TRACEHANDLE kSession = 0x1111'0000'0001;
constexpr TRACEHANDLE kOtherSession = 0x2222'0000'0002;
const std::wstring kProviderKey = L"SOFTWARE\\Velcor\\Logging\\Provider";

class EtwLogger : public Test {
protected:
    // A failed ASSERT in here leaves only this helper, not the test that called it. The handle of
    // ntdll.dll gives the logger the module name under which the registry test places its most
    // specific key, `\Grp\ntdll`.
    void start(const wchar_t* appName = nullptr, LoggingConfigListenerIf* listener = nullptr)
    {
        ASSERT_EQ(logger.InitializeEx(appName, L"Grp", GetModuleHandleW(L"ntdll.dll"), L"Host", listener), 0u);
        ASSERT_EQ(logger.EnsureStarted(), 0u);
    }

    // The digits of the levels that are sent.
    std::wstring levelsSent()
    {
        // Events of earlier calls must go, or their digits would be counted again.
        controller.events.clear();
        // Each level logs its own number as the text, so a threshold of 5 yields "356". Level 3
        // still passes there. LogEx returns 0 for a level that is filtered out as well, so only
        // the events show what was sent.
        for (LogLevel level = 1; level <= 6; ++level)
            EXPECT_EQ(logger.LogEx(level, L"f", L"g", 1, L"%u", level), 0u);
        std::wstring levels;
        for (const std::wstring& message : controller.messages())
            levels += message;
        return levels;
    }

    TRACEHANDLE sessionInUse()
    {
        // A logger that was disabled sends nothing, and `back()` would then read a stale event or
        // an empty list. Enabling it first makes it send to session 0 when it has none. The logger
        // stays enabled after this call.
        logger.SetEnabled(true);
        logger.Write(L"f", L"g", 1, LOG_INFORMATION, L"text");
        return controller.events.back().session;
    }

    // Declared before the logger, so it is constructed first and destroyed last, and the logger's
    // reference to it stays valid throughout.
    TraceController controller;
    CETWLogging logger{controller};
};

std::string BytesOf(DWORD number)
{
    // The explicit length keeps zero bytes. Process 412, which is 0x019C, gives 9C 01 00 00.
    return {reinterpret_cast<const char*>(&number), sizeof(number)};
}

// Widens ASCII only, by putting a zero byte after each letter. "Grp" becomes six bytes, which is
// the length that its field states.
std::string Utf16(std::string_view ascii)
{
    std::string bytes;
    for (const char letter : ascii)
        bytes += {letter, '\0'};
    return bytes;
}

// The version field is empty: the first translation of the test program's version resource has no FileVersion,
// although the second has one.
TEST_F(EtwLogger, SendsTheHeaderAndTenFields)
{
    start();
    EXPECT_EQ(controller.controlGuid, L"{E16CA450-55CC-11E0-B8AF-0800200C9A66}");
    EXPECT_EQ(controller.eventClassGuid, L"{CD1DAAD0-54CC-11E0-B8AF-0800200C9A66}");
    EXPECT_EQ(controller.enable(kSession, 1), 0u);
    // The line number has two different bytes, which shows their order. The argument contains a %s
    // of its own, which must arrive as plain text, and the null function name must become an empty
    // field.
    logger.Log(LOG_ERROR, L"a\\b", nullptr, 0x0102, L"%s%d", L"\u65E5%s", 7);

    ASSERT_THAT(controller.events, SizeIs(1));
    // The first 48 bytes are the event header: size 64, type 1, level 4, version 1, then zeros for
    // the thread, process and time, the event class GUID in memory order, and the flags
    // 0x00120000. These say that a GUID is used and that the data is reached through a pointer.
    const Testing::SentEvent& event = controller.events[0];
    EXPECT_EQ(event.session, kSession);
    // clang-format off
    EXPECT_EQ(event.header.substr(0, 48),
              "\x40\0" "\0\0" "\x01\x04\x01\0"s + std::string(16, '\0') +
              "\xD0\xAA\x1D\xCD" "\xCC\x54" "\xE0\x11" "\xB8\xAF\x08\x00\x20\x0C\x9A\x66" "\0\0\0\0" "\0\0\x12\0"s);
    // Bytes 48 to 59 are left out because they hold the payload's address, which changes from run
    // to run, and its length.
    EXPECT_EQ(event.header.substr(60), "\0\0\0\0"s);
    // A field is a 4-byte identifier, a 4-byte type, a 2-byte length in bytes and then the data.
    // The program name has 17 letters and so the length 0x22, which is 34. Text is not terminated,
    // and an empty one has the length 0.
    EXPECT_EQ(event.payload,
              "\x04\0\0\0" "\x02\0\0\0" "\x04\0"s + BytesOf(GetCurrentProcessId()) +
              "\x05\0\0\0" "\x02\0\0\0" "\x04\0"s + BytesOf(GetCurrentThreadId()) +
              "\x0D\0\0\0" "\x04\0\0\0" "\x22\0"s + Utf16("logging_tests.exe") +
              "\x06\0\0\0" "\x04\0\0\0" "\x06\0"s + Utf16("a\\b") +
              "\x07\0\0\0" "\x05\0\0\0" "\x04\0" "\x02\x01\0\0"s +
              "\x08\0\0\0" "\x04\0\0\0" "\x00\0"s +
              "\x09\0\0\0" "\x04\0\0\0" "\x22\0"s + Utf16("logging_tests.exe") +
              "\x0A\0\0\0" "\x04\0\0\0" "\x00\0"s +
              "\x0B\0\0\0" "\x04\0\0\0" "\x06\0"s + Utf16("Grp") +
              "\x0C\0\0\0" "\x04\0\0\0" "\x08\0" "\xE5\x65"s + Utf16("%s7"));
    // clang-format on
}

TEST_F(EtwLogger, CutsTheMessageAndDropsWhatCannotBeSent)
{
    start();
    EXPECT_EQ(logger.LogEx(LOG_ERROR, L"f", L"g", 1, nullptr), 87u);
    logger.Log(LOG_ERROR, L"f", L"g", 1, L"");
    // 0x8000 characters take 0x10000 bytes, one more than a 16-bit length can state. Wrapped
    // round, the length would read 0.
    logger.Write(std::wstring(0x8000, L'f').c_str(), L"g", 1, LOG_ERROR, L"its length needs 17 bits");
    logger.Write(L"f", L"g", 1, LOG_ERROR, std::wstring(3000, L'x').c_str());
    // The single element shows that the three calls before sent nothing, and that 3000 characters
    // were cut to 2079.
    EXPECT_THAT(controller.messages(), ElementsAre(std::wstring(2079, L'x')));
}

// Each character differs from the one before it and has a high byte, so that a cut or a conversion in the wrong place
// shows.
std::wstring VariedText(size_t length)
{
    std::wstring text(length, L'\0');
    // The characters run from '!' to 'y' in 89 steps, and every second run has 0x100 added, so the
    // pattern repeats after 178 characters. Index 4 is a percent sign, so this text must be passed
    // as an argument or to Write, not as a format.
    for (size_t at = 0; at < length; ++at)
        text[at] = static_cast<wchar_t>(L'!' + at % 89 + at / 89 % 2 * 0x100);
    return text;
}

TEST_F(EtwLogger, CutsALongStatementWithoutCopyingIt)
{
    start();
    const std::wstring statement = VariedText(1 << 20);
    // Four characters short of the limit of 2079, so that of the number 123456 just "1234" fits.
    const std::wstring head = statement.substr(0, 2075);
    // Exactly the limit: the longest text that arrives uncut.
    const std::wstring whole = statement.substr(0, 2079);
    const struct {
        const char* name;
        std::function<void()> log;
        std::wstring sent;
    } cases[] = {
        {"Log", [&] { logger.Log(LOG_ERROR, L"f", L"g", 1, L"%s", statement.c_str()); }, whole},
        {"LogEx", [&] { logger.LogEx(LOG_ERROR, L"f", L"g", 1, L"%s", statement.c_str()); }, whole},
        {"Write", [&] { logger.Write(L"f", L"g", 1, LOG_ERROR, statement.c_str()); }, whole},
        {"a cut number", [&] { logger.LogEx(LOG_ERROR, L"f", L"g", 1, L"%s%d", head.c_str(), 123456); },
         head + L"1234"},
        {"a whole text", [&] { logger.LogEx(LOG_ERROR, L"f", L"g", 1, L"%s", whole.c_str()); }, whole},
    };

    std::ptrdiff_t held = 0;
    size_t before = 0;
    // Runs inside the send, before the controller copies the event, so the difference covers what
    // the logger itself holds at that moment.
    controller.duringSend = [&] { held = Testing::MallocBytesInUse() - before; };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        controller.events.clear();
        // Measured after the events are cleared. Freeing them later would lower the count and hide
        // memory that the logger took.
        before = Testing::MallocBytesInUse();
        entry.log();
        // Stops the test here, because the next line reads the first message.
        ASSERT_THAT(controller.messages(), SizeIs(1));
        EXPECT_TRUE(controller.messages()[0] == entry.sent);
        EXPECT_LT(held, 64 * 1024) << "the 2 MB statement was copied";
    }
}

TEST_F(EtwLogger, DropsAnEventThatMemoryIsShortForAndThrowsNothing)
{
    start();
    // Made ahead of the loop, so that its own allocation is not among those that are made to fail.
    const std::wstring statement = VariedText(1 << 20);
    const auto log = [&] { logger.LogEx(LOG_ERROR, L"f", L"g", 1, L"%s", statement.c_str()); };
    int number = 1;
    // Round n makes the n-th allocation fail, and the loop goes on while FailAllocation returns
    // true. Each such round must leave no event behind. The round that ends the loop runs the call
    // undisturbed.
    for (; Testing::FailAllocation(number, Testing::Threads::Calling, [&] { EXPECT_NO_THROW(log()) << number; });
         ++number) {
        EXPECT_THAT(controller.events, IsEmpty()) << number;
    }
    // At least one allocation was made to fail; otherwise the loop would have proved nothing.
    EXPECT_GT(number, 1);
    // One message in total: the one from the final round.
    EXPECT_THAT(controller.messages(), ElementsAre(statement.substr(0, 2079)));
}

TEST_F(EtwLogger, FollowsTheSessionsLevel)
{
    start();
    // The threshold that holds before a session has enabled the provider is 3.
    EXPECT_EQ(levelsSent(), L"3456");
    controller.enable(kSession, 5);
    EXPECT_EQ(levelsSent(), L"356");
    // Even the highest level a session can ask for lets levels 3 and 6 through.
    controller.enable(kSession, 255);
    EXPECT_EQ(levelsSent(), L"36");
    controller.enable(kSession, 1);
    EXPECT_EQ(levelsSent(), L"123456");

    logger.Write(L"f", L"g", 1, 7, L"no such level");
    std::vector<int> headerLevels;
    // The list holds the six events of the last `levelsSent()` and the one with level 7.
    for (const Testing::SentEvent& event : controller.events)
        headerLevels.push_back(event.level());
    // Level 6 is sent as 3 in the header, and so is the unknown level 7.
    EXPECT_THAT(headerLevels, ElementsAre(1, 2, 3, 4, 5, 3, 3));

    EXPECT_EQ(controller.disable(kSession), 0u);
    EXPECT_EQ(levelsSent(), L"");
}

TEST_F(EtwLogger, StaysWithTheFirstSessionUntilThatDisablesIt)
{
    start();
    EXPECT_EQ(sessionInUse(), 0u);
    controller.enable(kSession, 5);
    // The request succeeds, and the controller now reports level 1. The next line still sees the
    // threshold 5, so the logger neither switched sessions nor took over the new level.
    EXPECT_EQ(controller.enable(kOtherSession, 1), 0u);
    EXPECT_EQ(levelsSent(), L"356");
    controller.disable(kOtherSession);
    EXPECT_EQ(sessionInUse(), kSession);

    controller.disable(kSession);
    // The other session does not move up by itself. It has to enable the provider again, as it
    // does next.
    EXPECT_EQ(sessionInUse(), 0u);
    controller.enable(kOtherSession, 2);
    EXPECT_EQ(levelsSent(), L"23456");
    EXPECT_EQ(sessionInUse(), kOtherSession);
}

TEST_F(EtwLogger, RefusesBadControlRequests)
{
    start();
    // Without a buffer there is no session to read, so the request is refused with 87, the invalid
    // parameter error.
    EXPECT_EQ(controller.callback(WMI_ENABLE_EVENTS, nullptr, nullptr, nullptr), 87u);
    EXPECT_EQ(controller.request(WMI_REGINFO, kSession), 87u);
    // All bits set is the invalid handle value, for which the controller sets the last error that
    // is expected here.
    EXPECT_EQ(controller.enable(~0ull, 1), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_EQ(sessionInUse(), 0u);

    // Level 0 is either a real level or the sign of a failure, and just the last error tells them
    // apart. This stale error must not be taken for a failed query.
    SetLastError(ERROR_DISK_FULL);
    EXPECT_EQ(controller.enable(kSession, 0), 0u);
    // Now level 0 does come with an error, and the callback has to return it.
    controller.enableLevelError = ERROR_NOT_READY;
    EXPECT_EQ(controller.enable(kSession, 0), DWORD{ERROR_NOT_READY});
    // Level 0 from a session gives the default threshold 3, and the failed second request changed
    // neither that nor the session.
    EXPECT_EQ(levelsSent(), L"3456");
    EXPECT_EQ(sessionInUse(), kSession);
}

TEST_F(EtwLogger, LetsTheMostSpecificRegistryKeyOverrideTheSession)
{
    SetNumber(kProviderKey, L"Severity", 0);
    start();
    EXPECT_EQ(levelsSent(), L"123456");

    // The steps build on each other, since no value is removed. Severity 2 of `\Grp\ntdll` beats 5
    // of `\Grp`, Enable 0 at the top stops everything, another group's key has no effect, and
    // `\Grp` turns sending on again with 9, as any number but 0 would be expected to differ from
    // the 0 above it.
    const struct {
        const wchar_t* subKey;
        const wchar_t* name;
        DWORD value;
        const wchar_t* levels;
    } steps[] = {
        {L"\\Grp", L"Severity", 5, L"356"}, {L"\\Grp\\ntdll", L"Severity", 2, L"23456"}, {L"", L"Enable", 0, L""},
        {L"\\Other", L"Enable", 1, L""},    {L"\\Grp", L"Enable", 9, L"23456"},
    };
    for (const auto& step : steps) {
        SetNumber(kProviderKey + step.subKey, step.name, step.value);
        // A new request makes the logger read the registry again. Level 4 alone would give "3456",
        // which no step expects, so each result comes from the keys.
        controller.enable(kSession, 4);
        EXPECT_EQ(levelsSent(), step.levels) << &step - steps;
    }
}

class MockListener : public LoggingConfigListenerIf {
public:
    MOCK_METHOD(void, OnConfigurationChanged, (bool, unsigned, unsigned), (override));
    MOCK_METHOD(bool, AttachLogger, (CLoggingIf*), (override));
    MOCK_METHOD(void, GetProviderKey, (HKEY&, std::wstring&), (const, override));
    MOCK_METHOD(void, ReadSettings, (HKEY, const std::wstring&), (override));
};

TEST_F(EtwLogger, TellsAGivenListenerAndKeepsItsExceptionsFromWindows)
{
    // A strict mock fails on calls that are not expected. A listener passed in is therefore told
    // of changes here, but not attached, asked for a key or told to read settings.
    auto listener = std::make_unique<StrictMock<MockListener>>();
    const InSequence inOrder;
    // Comes from the start itself, before any session, so the expectations must be set before
    // `start()`.
    EXPECT_CALL(*listener, OnConfigurationChanged(true, 3, 0));
    EXPECT_CALL(*listener, OnConfigurationChanged(true, 2, 0xF0));
    EXPECT_CALL(*listener, OnConfigurationChanged(false, 3, 0)).WillOnce(Throw(std::bad_alloc()));
    // The test gives up ownership here. The mock checks its expectations when it is destroyed.
    start(nullptr, listener.release());

    controller.enable(kSession, 2, 0xF0);
    // 14 is the out of memory error: the listener's `bad_alloc` ends in the callback and becomes
    // its result.
    EXPECT_EQ(controller.disable(kSession), 14u);
    // The session was let go although the listener threw.
    EXPECT_EQ(sessionInUse(), 0u);
}

TEST_F(EtwLogger, RegistersOnceAndUnregistersOnce)
{
    std::wstring group;
    EXPECT_EQ(logger.Initialize(L"", nullptr, nullptr, nullptr), 87u);
    EXPECT_EQ(logger.Initialize(L"Kept", nullptr, L"", nullptr), 87u);
    EXPECT_EQ(logger.GetGroup(group), L"Kept") << "the group is stored before the host is looked at";
    start();
    // A second start succeeds without registering again, as the count in the next line shows.
    EXPECT_EQ(logger.EnsureStarted(), 0u);
    EXPECT_EQ(controller.registrations, 1);
    EXPECT_EQ(logger.Initialize(L"Other", nullptr, nullptr, nullptr), 20001u);

    controller.unregisterResult = ERROR_BUSY;
    EXPECT_EQ(logger.Uninitialize(), DWORD{ERROR_BUSY});
    // The controller would still answer ERROR_BUSY, so the 0 shows that no second attempt was
    // made. The registration counts as gone even though its release failed.
    EXPECT_EQ(logger.Uninitialize(), 0u);
    EXPECT_THAT(controller.unregistered, ElementsAre(TraceController::kRegistration));
    EXPECT_EQ(levelsSent(), L"");
}

// The system's own calls, with what they were given and what they gave.
class CountedSystemTraceApi final : public TraceApi {
public:
    ULONG Register(WMIDPREQUEST callback, void* context, const GUID& controlGuid, const GUID& eventClass,
                   TRACEHANDLE& registration) override
    {
        // The call is made before its result is stored, so `registration` is filled in when the
        // next line records it.
        registerResults.push_back(system_.Register(callback, context, controlGuid, eventClass, registration));
        registrations.push_back(registration);
        return registerResults.back();
    }
    ULONG Unregister(TRACEHANDLE registration) override
    {
        unregistered.push_back(registration);
        return system_.Unregister(registration);
    }
    TRACEHANDLE SessionOf(void* controlBuffer) override { return system_.SessionOf(controlBuffer); }
    UCHAR EnableLevelOf(TRACEHANDLE session) override { return system_.EnableLevelOf(session); }
    ULONG EnableFlagsOf(TRACEHANDLE session) override { return system_.EnableFlagsOf(session); }
    ULONG Send(TRACEHANDLE session, EVENT_TRACE_HEADER& event) override
    {
        sends.emplace_back(session, system_.Send(session, event));
        return sends.back().second;
    }

    std::vector<ULONG> registerResults;
    std::vector<TRACEHANDLE> registrations;
    std::vector<TRACEHANDLE> unregistered;
    std::vector<std::pair<TRACEHANDLE, ULONG>> sends;

private:
    TraceApi& system_ = SystemTraceApi();
};

// Wine takes the registration, but no session of its own ever enables the provider.
TEST(EtwLoggerOnTheSystem, RegistersSendsToNoSessionAndUnregisters)
{
    // Must outlive the logger, which keeps using it until it is destroyed.
    CountedSystemTraceApi api;
    CETWLogging logger(api);
    ASSERT_EQ(logger.InitializeEx(nullptr, L"Grp", nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(logger.EnsureStarted(), 0u);
    EXPECT_EQ(logger.Write(L"f", L"g", 1, LOG_ERROR, L"to nobody"), 0u);
    EXPECT_EQ(logger.LogEx(LOG_INFORMATION, L"f", L"g", 1, L"%s", L"to nobody either"), 0u);
    // Both calls above returned 0 although the system refused both sends, which went to session 0.
    EXPECT_THAT(api.sends, ElementsAre(Pair(0u, Ne(0u)), Pair(0u, Ne(0u)))) << "the system refuses them quietly";

    EXPECT_EQ(logger.Uninitialize(), 0u);
    EXPECT_THAT(api.unregistered, ElementsAreArray(api.registrations)) << "each registration let go once";
    // Uninitialize drops the registration but not the names given to InitializeEx, so the logger
    // can start again without them.
    EXPECT_EQ(logger.EnsureStarted(), 0u);
    EXPECT_THAT(api.registerResults, ElementsAre(0u, 0u)) << "registered afresh";
}

const struct {
    const wchar_t* subKey;
    const wchar_t* name;
    const wchar_t* text;
} kRequiredValues[] = {
    {L"\\Controller", L"Controller Path", L"C:\\Suite\\controller.exe"},
    {L"\\Controller", L"Owner Mutex Name", L"Global\\Owner"},
    {L"\\Session", L"Session ID Guid", L"{11111111-2222-3333-4444-555555555555}"},
    {L"\\Session", L"Session Name", L"The session"},
    {L"\\Provider", L"Provider Guid", L"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"},
};
const std::wstring kAppKey = L"SOFTWARE\\Velcor.logging\\App";

void ConfigureApp()
{
    // Writes all five values anew, which also turns one that was left unscrambled back into a
    // scrambled one.
    for (const auto& value : kRequiredValues)
        SetScrambledText(kAppKey + value.subKey, value.name, value.text);
}

TEST_F(EtwLogger, UsesAConfiguredApplicationsProviderAndOverrides)
{
    ConfigureApp();
    SetNumber(kAppKey + L"\\Provider", L"Severity", 5);
    // Would silence the default application. It must not count for one that has a provider key of
    // its own.
    SetNumber(kProviderKey, L"Enable", 0);
    start(L"App");
    EXPECT_EQ(controller.controlGuid, L"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    EXPECT_EQ(levelsSent(), L"356");
}

std::vector<std::wstring> TextsOf(const ETWAppProperties& properties)
{
    const auto& v = properties.Values();
    // The order has to match the lists in the tests below, which compare by position.
    return {GuidText(v.sessionGuid), v.sessionName,        v.ownerMutexName,    v.logPath,       v.etlFile,
            v.controllerPath,        v.applicationKeyPath, v.controllerKeyPath, v.sessionKeyPath};
}

TEST(EtwAppProperties, AreBuiltInOnlyForTheDefaultApplicationWithoutAKey)
{
    // Null, an empty name and "pnv" all stand for the default application. The cast gives the
    // three list elements one common type.
    for (const wchar_t* name : {static_cast<const wchar_t*>(nullptr), L"", L"pnv"}) {
        ETWAppProperties properties;
        ASSERT_TRUE(properties.Initialize(name));
        EXPECT_THAT(
            TextsOf(properties),
            ElementsAre(L"{491FB070-54CC-11E0-B8AF-0800200C9A66}", L"Velcor.{E4367DA7-2B80-47f3-86D2-7626A18FC6F4}",
                        L"Global\\Velcor.{0696D115-BE52-46c3-BFEE-D73A305B6581}", L"C:\\ProgramData\\Velcor\\QVLOGS",
                        L"C:\\ProgramData\\Velcor\\QVLOGS\\ETW\\qvlogs.etl", L"", L"SOFTWARE\\Velcor\\Logging",
                        L"SOFTWARE\\Velcor\\Logging\\Controller", L"SOFTWARE\\Velcor\\Logging"));
        // An object can be initialised once; a second call is refused even with the same name.
        EXPECT_FALSE(properties.Initialize(name));
    }
    EXPECT_FALSE(ETWAppProperties().Initialize(L"App"));
    // Registry names ignore case, so this is the default application's key. Once it exists the
    // built-in values no longer apply, and as it lacks the required ones, initialising fails.
    Standin::CreateKey(L"SOFTWARE\\Velcor.logging\\PNV");
    EXPECT_FALSE(ETWAppProperties().Initialize(nullptr));
}

TEST(EtwAppProperties, ComeFromTheRegistryWhenAllFiveValuesAreScrambled)
{
    ConfigureApp();
    // Appended to the program data folder in place of the default part. The plain `Log Path` in
    // the next line is ignored, and the default log folder stays.
    SetScrambledText(kAppKey, L"ETL Path", L"\\Traces");
    Standin::SetText(kAppKey, L"Log Path", L"\\Plain");
    ETWAppProperties properties;
    ASSERT_TRUE(properties.Initialize(L"App"));
    EXPECT_THAT(TextsOf(properties),
                ElementsAre(L"{11111111-2222-3333-4444-555555555555}", L"The session", L"Global\\Owner",
                            L"C:\\ProgramData\\Velcor\\QVLOGS", L"C:\\ProgramData\\Traces\\qvlogs.etl",
                            L"C:\\Suite\\controller.exe", kAppKey, kAppKey + L"\\Controller", kAppKey));

    for (const auto& value : kRequiredValues) {
        // Scrambles the value that the previous round left plain, so that one value at a time is
        // at fault.
        ConfigureApp();
        Standin::SetText(kAppKey + value.subKey, value.name, value.text);
        EXPECT_FALSE(ETWAppProperties().Initialize(L"App")) << value.name;
    }
}

TEST(DottedVersion, RewritesOnlyFourNumbersWithCommas)
{
    EXPECT_EQ(DottedVersion(L"2, 1, 0, 12"), L"2.1.0.12");
    // The numbers are read and written afresh, so the leading zero and the text after the fourth
    // number vanish.
    EXPECT_EQ(DottedVersion(L"10,02,3,4 beta"), L"10.2.3.4");
    for (const wchar_t* unchanged : {L"2.1.0.12", L"1,2,3", L"1,2,3,", L"1,x,3,4", L""})
        EXPECT_EQ(DottedVersion(unchanged), unchanged);
}

} // namespace
