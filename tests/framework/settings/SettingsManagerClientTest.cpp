// The client against the stand-in settings manager, over the bus library.
#include "framework/settings/SettingsManagerClient.h"

#include "framework/container/IOCContainer.h"
#include "framework/settings/SettingsManagerRegistration.h"
#include "standins/common/Faults.h"
#include "standins/host/Host.h"
#include "standins/settings/SettingsManager.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <cfloat>
#include <clocale>

namespace {

using namespace Quenra;
using namespace std::string_literals;
using Names = std::vector<std::wstring>;
using Property = Standin::SettingsManager::Property;
using Standin::kPatience;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr wchar_t kNoNumber[] = L"Conversion failed due to invalid arguments.";
constexpr wchar_t kOutOfRange[] = L"Conversion failed, out of range for destination type.";

class Settings : public testing::Test {
protected:
    template <typename T>
    void expectWritten(T value, const std::wstring& text, const std::wstring& volatileText = {})
    {
        // Writes the value twice, first as a lasting and then as a volatile property, and reads
        // the stored text from the manager itself. An empty volatileText means that both forms
        // must store the same text.
        EXPECT_TRUE(client.setProperty(L"p", value, kPatience));
        EXPECT_EQ(manager.get(L"p"), (Property{text, false})) << testing::PrintToString(manager.get(L"p")->value);
        EXPECT_TRUE(client.setVolatileProperty(L"p", value, kPatience));
        EXPECT_EQ(manager.get(L"p"), (Property{volatileText.empty() ? text : volatileText, true}))
            << testing::PrintToString(manager.get(L"p")->value);
    }

    template <typename T>
    void expectRead(const std::wstring& text, T expected)
    {
        SCOPED_TRACE(testing::PrintToString(text));
        manager.set(L"p", {text});
        // Starts at a value other than the expected one, 0 for any nonzero number and 1 for zero,
        // so a call that writes nothing cannot pass.
        T value = !expected;
        EXPECT_TRUE(client.getProperty(L"p", value, kPatience));
        EXPECT_EQ(value, expected);
    }

    template <typename T>
    void expectUnreadable(const std::wstring& text, const wchar_t* warning)
    {
        SCOPED_TRACE(testing::PrintToString(text));
        manager.set(L"p", {text});
        // Earlier warnings are dropped so that exactly one, from this read, is compared.
        log.clear();
        T value = 1;
        EXPECT_FALSE(client.getProperty(L"p", value, kPatience));
        // A failed conversion must leave the caller's value as it was.
        EXPECT_EQ(value, T(1));
        EXPECT_THAT(log.texts(LOG_WARNING), ElementsAre(warning));
    }

    // What the callbacks have reported since the last call.
    Names takeHeard()
    {
        // Callbacks run on bus threads and append without a lock, so the list may be touched only
        // once the bus is idle.
        EXPECT_TRUE(host.waitUntilIdle());
        // Taking the list also empties it, so each check sees only what happened since the one
        // before.
        return std::exchange(heard, {});
    }

    PropertyCallback hear(const std::wstring& tag)
    {
        return [this, tag](const std::wstring& name) { heard.push_back(tag + L" " + name); };
    }

    PropertyValueCallback hearValue()
    {
        return [this](const std::wstring& name, const std::wstring& value) { heard.push_back(name + L"=" + value); };
    }

    Testing::LogCapture log;
    Names heard;
    Standin::Host host;
    Standin::SettingsManager manager;
    SettingsManagerClient client{nullptr};
};

TEST_F(Settings, SendsTheRequestsThatTheManagerExpects)
{
    std::wstring value;
    PropertyMap values;
    // The quote and the backslash have to be escaped in the payload. Return values are ignored
    // here, since only the requests sent are compared.
    client.setProperty(L"a\"", L"\\", kPatience);
    client.setVolatileProperties({{L"a", L"1"}}, kPatience);
    client.setProperties({}, kPatience);
    client.getProperty(L"a", value, kPatience);
    // The repeated name is sent twice and in the given order: the client neither sorts nor removes
    // duplicates.
    client.getProperties({L"b", L"a", L"b"}, values, kPatience);
    client.getPropertiesByPrefix(L"p", values, kPatience);
    client.removeProperty(L"a", kPatience);
    client.removeProperties({L"a"}, kPatience);
    client.removePropertiesByPrefix(L"p", kPatience);

    Names sent;
    for (const Standin::BusMessage& request : host.published()) {
        EXPECT_EQ(request.sender, L"SettingsManagerClient");
        sent.push_back(request.name + L" " + request.payload);
    }
    EXPECT_THAT(
        sent, ElementsAre(
                  LR"(SETTINGS_MANAGER_SET_PROPERTY {"name":"a\"","value":"\\","volatile":false})",
                  LR"(SettingsManager.SetProperties.Request {"properties":[{"name":"a","value":"1","volatile":true}]})",
                  LR"(SettingsManager.SetProperties.Request {"properties":[]})",
                  LR"(SETTINGS_MANAGER_GET_PROPERTY {"name":"a"})",
                  LR"(SettingsManager.GetProperties.Request {"properties":[{"name":"b"},{"name":"a"},{"name":"b"}]})",
                  LR"(SettingsManager.GetProperties.Request {"properties":[{"name":"p","isPrefix":true}]})",
                  LR"(SETTINGS_MANAGER_REMOVE_PROPERTY {"name":"a"})",
                  LR"(SettingsManager.RemoveProperties.Request {"properties":[{"name":"a"}]})",
                  LR"(SettingsManager.RemoveProperties.Request {"properties":[{"name":"p","isPrefix":true}]})"));
}

TEST_F(Settings, WritesEachTypeAsText)
{
    // A lasting number is stored as a short text that keeps its precision, a volatile one with
    // exactly six decimals. So 1.5e-100 survives as a lasting property but becomes 0.000000 as a
    // volatile one.
    expectWritten(0.1, L"0.1", L"0.100000");
    expectWritten(-2.0, L"-2", L"-2.000000");
    expectWritten(1.0 / 3, L"0.3333333333333333", L"0.333333");
    expectWritten(0.0001, L"0.0001", L"0.000100");
    // One step below 0.0001 the lasting form changes to an exponent. At the large end 1e15 is
    // still written out, while 1e20 is not.
    expectWritten(0.00001, L"1e-05", L"0.000010");
    expectWritten(1e15, L"1000000000000000", L"1000000000000000.000000");
    expectWritten(1e20, L"1e+20", L"100000000000000000000.000000");
    expectWritten(1.5e-100, L"1.5e-100", L"0.000000");
    expectWritten(UINT_MAX, L"4294967295");
    // An unsigned long has 32 bits on Windows, so its largest value gives the same text as that of
    // unsigned int.
    expectWritten(ULONG_MAX, L"4294967295");
    expectWritten(UINT64_MAX, L"18446744073709551615");
    expectWritten(INT64_MIN, L"-9223372036854775808");
    expectWritten(INT_MIN, L"-2147483648");
    expectWritten(true, L"1");
    expectWritten(false, L"0");
    // A literal is passed as a pointer and ends at its first null character. The wstring below
    // knows its length and keeps everything, even a lone surrogate.
    expectWritten(L"up to\0 here", L"up to");
    expectWritten(L"all\0 \"of\" it\xD800"s, L"all\0 \"of\" it\xD800"s);

    EXPECT_TRUE(client.setVolatileProperty(L"p", -DBL_MAX, kPatience));
    // The longest text a double can give: a sign, 309 digits, the point and six decimals make 317
    // characters.
    EXPECT_EQ(manager.get(L"p")->value.size(), 317u);
    EXPECT_TRUE(manager.get(L"p")->value.ends_with(L"858368.000000"));
    // A null text is refused with false instead of being stored as an empty one.
    EXPECT_FALSE(client.setProperty(L"p", static_cast<const wchar_t*>(nullptr), kPatience));
}

TEST_F(Settings, KeepsTheDecimalPointInAnyLocale)
{
    // This locale uses a decimal comma. The assertion stops the test if it is not installed, as
    // the checks would then prove nothing.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "German"), nullptr);
    expectWritten(1.5, L"1.5", L"1.500000");
    expectRead(L"1.5", 1.5);
    // The comma ends the number in every locale, so only the 2 is read.
    expectRead(L"2,5", 2.0);
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(Settings, ReadsEachTypeFromText)
{
    // Leading spaces are skipped and reading stops at the first character that does not fit, so
    // the trailing text is ignored.
    expectRead(L" -2.5e3 m", -2500.0);
    // Hexadecimal floating point is accepted: 1.5 times 2 to the power of 1 is 3.
    expectRead(L"0x1.8p1", 3.0);
    // A negative number read as unsigned wraps round, so -1 becomes the largest value instead of
    // an error.
    expectRead(L"-1", UINT_MAX);
    expectRead(L"4294967295", ULONG_MAX);
    expectRead(L"-1", UINT64_MAX);
    expectRead(L"-9223372036854775808", INT64_MIN);
    // A leading zero does not mean octal, which would have given 34.
    expectRead(L" +042abc", 42);
    expectRead(L"-7", true);
    // A bool is read as a decimal number, true unless zero. Reading 0x1 stops at the x and leaves
    // 0.
    expectRead(L"0x1", false);

    // Text without a single digit is not a number, and that includes a sign alone and the word
    // true.
    expectUnreadable<double>(L"", kNoNumber);
    expectUnreadable<bool>(L"true", kNoNumber);
    expectUnreadable<int>(L"-", kNoNumber);
    expectUnreadable<int64_t>(L" x", kNoNumber);
    expectUnreadable<uint64_t>(L"+", kNoNumber);
    expectUnreadable<double>(L"1e999", kOutOfRange);
    expectUnreadable<unsigned int>(L"4294967296", kOutOfRange);
    expectUnreadable<unsigned long>(L"4294967296", kOutOfRange);
    expectUnreadable<uint64_t>(L"18446744073709551616", kOutOfRange);
    expectUnreadable<int64_t>(L"9223372036854775808", kOutOfRange);
    expectUnreadable<int>(L"-2147483649", kOutOfRange);
    // A bool has the range of a 32-bit int, so 2147483648 is one too large.
    expectUnreadable<bool>(L"2147483648", kOutOfRange);
}

TEST_F(Settings, WorksOnListsAndPrefixes)
{
    EXPECT_EQ(client.setProperties({{L"ui.a", L"1"}, {L"ui.b", L"2"}, {L"net", L"3"}}, kPatience),
              (PropertyResults{{L"ui.a", true}, {L"ui.b", true}, {L"net", true}}));
    EXPECT_EQ(manager.get(L"net"), (Property{L"3", false}));

    // Both entries are there beforehand to show that a value found replaces the old one, while a
    // name not found keeps its entry.
    PropertyMap values{{L"net", L"old"}, {L"none", L"kept"}};
    EXPECT_EQ(client.getProperties({L"net", L"none"}, values, kPatience),
              (PropertyResults{{L"net", true}, {L"none", false}}));
    // Results are added to the map without clearing it, and a prefix that matches nothing does not
    // make the call fail.
    EXPECT_TRUE(client.getPropertiesByPrefix(Names{L"ui.", L"x"}, values, kPatience));
    EXPECT_EQ(values, (PropertyMap{{L"net", L"3"}, {L"none", L"kept"}, {L"ui.a", L"1"}, {L"ui.b", L"2"}}));

    EXPECT_EQ(client.removeProperties({L"net", L"none"}, kPatience),
              (PropertyResults{{L"net", true}, {L"none", false}}));
    EXPECT_TRUE(client.removeProperty(L"ui.a", kPatience));
    {
        // The fault lasts only as long as this scope, and the same call succeeds after it. The
        // failure must have left ui.b in place or removed nothing else that matters to the checks
        // below.
        Standin::Faults faults;
        faults.failEvery("SettingsManager::remove");
        EXPECT_FALSE(client.removePropertiesByPrefix(L"ui.", kPatience));
    }
    EXPECT_TRUE(client.removePropertiesByPrefix(L"ui.", kPatience));

    values.clear();
    // Every property has been removed by now, so the call succeeds with an empty map.
    EXPECT_TRUE(client.getPropertiesByPrefix(L"", values, kPatience));
    EXPECT_THAT(values, IsEmpty());
}

TEST_F(Settings, TheShortFormsGoThroughTheFormsThatADerivedClientReplaces)
{
    // Overrides the string and list forms only and gives each its own prefix, so the stored name
    // tells which override a call went through.
    struct Prefixed : SettingsManagerClient {
        Prefixed() : SettingsManagerClient(nullptr) {}

        bool setProperty(const std::wstring& name, const std::wstring& value, const Timeout& timeout) override
        {
            return SettingsManagerClient::setProperty(L"lasting." + name, value, timeout);
        }
        bool setVolatileProperty(const std::wstring& name, const std::wstring& value, const Timeout& timeout) override
        {
            return SettingsManagerClient::setVolatileProperty(L"volatile." + name, value, timeout);
        }
        bool getProperty(const std::wstring& name, std::wstring& value, const Timeout& timeout) override
        {
            return SettingsManagerClient::getProperty(L"lasting." + name, value, timeout);
        }
        bool getPropertiesByPrefix(const Names& prefixes, PropertyMap& values, const Timeout& timeout) override
        {
            return SettingsManagerClient::getPropertiesByPrefix(Names{L"volatile." + prefixes.at(0)}, values, timeout);
        }
        // Removes a single property instead of a prefix. The short form turns this one result into
        // its bool.
        PropertyResults removePropertiesByPrefix(const Names& prefixes, const Timeout& timeout) override
        {
            return {{prefixes.at(0), SettingsManagerClient::removeProperty(L"lasting." + prefixes.at(0), timeout)}};
        }
    } derived;
    // The overrides hide the other overloads of the same name, so the short forms are called
    // through the base.
    SettingsManager& settings = derived;

    EXPECT_TRUE(settings.setProperty(L"n", 7, kPatience));
    EXPECT_TRUE(settings.setVolatileProperty(L"n", 0.5, kPatience));
    EXPECT_TRUE(settings.setProperty(L"t", L"text", kPatience));
    EXPECT_EQ(manager.get(L"lasting.n"), (Property{L"7", false}));
    EXPECT_EQ(manager.get(L"volatile.n"), (Property{L"0.500000", true}));
    EXPECT_EQ(manager.get(L"lasting.t"), (Property{L"text", false}));
    // Nothing was stored under the plain name, so no short form went round its override.
    EXPECT_EQ(manager.get(L"n"), std::nullopt);

    int number = 0;
    PropertyMap values;
    EXPECT_TRUE(settings.getProperty(L"n", number, kPatience));
    // The number was read as text through the override, from lasting.n, and converted afterwards.
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(settings.getPropertiesByPrefix(L"n", values, kPatience));
    EXPECT_EQ(values, (PropertyMap{{L"volatile.n", L"0.500000"}}));
    EXPECT_TRUE(settings.removePropertiesByPrefix(L"n", kPatience));
    EXPECT_EQ(manager.get(L"lasting.n"), std::nullopt);
}

TEST_F(Settings, ReportsChangesOfAllPropertiesOrOfOne)
{
    ASSERT_TRUE(client.subscribePropertySet(hear(L"any set")));
    ASSERT_TRUE(client.subscribePropertySet(hear(L"one set"), L"a"));
    ASSERT_TRUE(client.subscribePropertyRemoved(hear(L"any removed")));
    ASSERT_TRUE(client.subscribePropertyRemoved(hear(L"one removed"), L"a"));

    // Names are compared whole and by case: A and ab reach the subscriber of all properties but
    // not the one of a.
    for (const wchar_t* name : {L"a", L"A", L"ab"})
        manager.set(name, {L"1"});
    EXPECT_THAT(takeHeard(), ElementsAre(L"any set a", L"one set a", L"any set A", L"any set ab"));
    for (const wchar_t* name : {L"a", L"A"})
        manager.remove(name);
    EXPECT_THAT(takeHeard(), ElementsAre(L"any removed a", L"one removed a", L"any removed A"));
}

TEST_F(Settings, MatchesAPropertyNameLiterallyUntilUnsubscribed)
{
    // The name is full of characters with a meaning in regular expressions, and the subscription
    // works through a filter, so they have to be escaped.
    const std::wstring name = L"a.b+([{^$|\\*?}])";
    ASSERT_TRUE(client.subscribePropertyNotifySet(hearValue(), name));
    ASSERT_TRUE(client.subscribePropertyNotifyDelete(hear(L"deleted"), name));

    manager.set(name, {L"1"});
    manager.set(name + L".child", {L"2"});
    // Puts an X in place of the first dot. An unescaped dot would match it, so this change must
    // not be reported.
    manager.set(L"aX" + name.substr(2), {L"3"});
    // A subscription to a name also covers the names below it, such as the one ending in .child.
    EXPECT_THAT(takeHeard(), ElementsAre(name + L"=1", name + L".child=2"));

    // Ends only the subscription to new values. The one to deletions has the same name and must go
    // on reporting.
    EXPECT_TRUE(client.unsubscribePropertyNotifySet(name));
    manager.set(name, {L"4"});
    manager.remove(name);
    EXPECT_THAT(takeHeard(), ElementsAre(L"deleted " + name));

    EXPECT_TRUE(client.unsubscribePropertyNotifyDelete(name));
    manager.remove(name + L".child");
    EXPECT_THAT(takeHeard(), IsEmpty());
}

TEST_F(Settings, SubscribesNothingForAnEmptyNameAndReportsARefusal)
{
    Standin::Faults faults;
    // With filters failing, true for an empty name shows that the client did not try to subscribe
    // at all.
    faults.failEvery("Tarnel::subscribeFilter");
    EXPECT_TRUE(client.subscribePropertyNotifySet(hearValue(), L""));
    EXPECT_TRUE(client.unsubscribePropertyNotifyDelete(L""));
    EXPECT_THAT(log.texts(LOG_WARNING), IsEmpty());
    EXPECT_FALSE(client.subscribePropertyNotifyDelete(hear(L"deleted"), L"a"));
    // Notifications for all properties use a plain subscription, so they need a fault of their
    // own.
    faults.failEvery("Tarnel::subscribe");
    EXPECT_FALSE(client.subscribePropertySet(hear(L"set")));
}

TEST_F(Settings, RefusesMalformedNotifications)
{
    client.subscribePropertySet(hear(L"set"));
    client.subscribePropertyNotifySet(hearValue(), L"a");
    client.subscribePropertyNotifyDelete(hear(L"deleted"), L"a");
    // Each case holds the message, its payload and the one warning expected. They cover a payload
    // that is no object, a name missing or not a string, and a missing value.
    const std::array<const wchar_t*, 3> cases[] = {
        {L"SETTINGS_MANAGER_PROPERTY_SET", L"[]", L"Failed to parse setting property data."},
        {L"SETTINGS_MANAGER_PROPERTY_SET", LR"({"name":1})", L"Failed to read setting property name."},
        {L"SettingsManager.Notify.Delete.a", L"{}", L"Failed to read setting property name."},
        {L"SettingsManager.Notify.Set.a", L"", L"Failed to parse setting property data."},
        {L"SettingsManager.Notify.Set.a", LR"({"name":"a"})", L"Failed to read setting value."},
    };
    for (const auto& [message, payload, warning] : cases) {
        log.clear();
        // Delivery returns the handler's own status, so a malformed payload is reported to the bus
        // as well as logged.
        EXPECT_EQ(host.deliver(message, payload), MODULE_STATUS_DATA_ERROR);
        EXPECT_THAT(log.texts(LOG_WARNING), ElementsAre(warning));
    }
    EXPECT_THAT(takeHeard(), IsEmpty());

    // With a null callback the notification is accepted and has no effect, even though its payload
    // would be refused otherwise.
    client.subscribePropertyRemoved(nullptr);
    client.subscribePropertyNotifySet(nullptr, L"b");
    EXPECT_EQ(host.deliver(L"SETTINGS_MANAGER_PROPERTY_REMOVED", L"[]"), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(host.deliver(L"SettingsManager.Notify.Set.b", L"[]"), MODULE_STATUS_SUCCESS);
}

// Looks for the factory first and throws if there is none, so that a missing registration cannot
// be taken for one that holds a null pointer.
template <typename T>
std::shared_ptr<void> registered(const Faltrix::IOCContainer& container)
{
    const auto factory = container.findFactory<T>(L"Unnamed registration");
    if (!factory)
        throw std::logic_error("not registered");
    return factory->createInstance();
}

TEST_F(Settings, RegistersOneClientUnderBothTypesWithAConnectionOfItsOwn)
{
    const auto connections = [&] { return host.library().control().count().connections; };
    const size_t before = connections();
    {
        Faltrix::IOCContainer container;
        registerSettingsManagerClient(container);
        // The client opens a connection when it is registered, not when it is first resolved.
        EXPECT_EQ(connections(), before + 1);
        // The container hands out an untyped pointer, so the cast must name the same type as the
        // registration.
        const auto settings = std::static_pointer_cast<SettingsManager>(registered<SettingsManager>(container));
        EXPECT_EQ(registered<SettingsManagerClient>(container), settings);
        // The same client is also registered as the source of callbacks, reached here by a cast
        // between its bases.
        EXPECT_EQ(container.resolve<CallbackSource>(Faltrix::kUnnamedRegistration),
                  std::dynamic_pointer_cast<CallbackSource>(settings));
        EXPECT_TRUE(settings->setProperty(L"a", 1, kPatience));
    }
    // The local pointer and the container are both gone, so nothing keeps the client and its
    // connection any more.
    EXPECT_EQ(connections(), before);
}

TEST_F(Settings, RegistersEmptyPointersWhenTheBusCannotBeOpened)
{
    Standin::Faults faults;
    faults.failEvery("Tarnel::open");
    Faltrix::IOCContainer container;
    // Registration must not throw when the connection fails. All three types are still registered,
    // with null pointers, so a module has to check what it resolves.
    registerSettingsManagerClient(container);

    EXPECT_EQ(registered<SettingsManager>(container), nullptr);
    EXPECT_EQ(registered<SettingsManagerClient>(container), nullptr);
    EXPECT_TRUE(container.isRegistered<CallbackSource>(Faltrix::kUnnamedRegistration));
    EXPECT_EQ(container.resolve<CallbackSource>(Faltrix::kUnnamedRegistration), nullptr);
    // Other errors may be logged as well, so the text only has to be among them.
    EXPECT_THAT(log.texts(LOG_ERROR),
                testing::Contains(L"Failed to create settings manager client. Caught ModuleException - what: "
                                  L"Failed to get message bus handle."));
}

} // namespace
