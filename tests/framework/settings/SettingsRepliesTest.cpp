// The client against a settings manager that answers badly or not at all.
#include "framework/settings/SettingsReplies.h"
#include "framework/settings/SettingsManagerClient.h"

#include "standins/common/Faults.h"
#include "standins/host/BusConnection.h"
#include "tests/framework/bus/FakeBus.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

namespace {

using namespace Quenra;
using namespace std::chrono_literals;
using Texts = std::vector<std::wstring>;
using testing::ElementsAre;
using testing::ElementsAreArray;

class SettingsReplies : public testing::Test {
protected:
    using Call = std::function<bool()>;

    SettingsReplies()
    {
        for (const wchar_t* request :
             {L"SETTINGS_MANAGER_GET_PROPERTY", L"SETTINGS_MANAGER_SET_PROPERTY", L"SETTINGS_MANAGER_REMOVE_PROPERTY",
              L"SettingsManager.GetProperties.Request", L"SettingsManager.SetProperties.Request",
              L"SettingsManager.RemoveProperties.Request"})
            manager.answer(request, [this](const Standin::BusMessage&) { return reply; });
        log.clear();
    }

    // The client's lines since the last call, as "level function: text", without the class's name.
    Texts takeLog()
    {
        constexpr std::wstring_view kClass = L"Quenra::SettingsManagerClient::";
        Texts lines;
        for (const auto& [level, source, function, text] : log.entries()) {
            if (source == L"SettingsManagerClient" && function.starts_with(kClass))
                lines.push_back(std::to_wstring(level) + L" " + function.substr(kClass.size()) + L": " + text);
        }
        log.clear();
        return lines;
    }

    void expectFailure(const Call& call, const Texts& lines)
    {
        SCOPED_TRACE(testing::PrintToString(reply));
        EXPECT_FALSE(call());
        EXPECT_THAT(takeLog(), ElementsAreArray(lines));
        EXPECT_EQ(value, L"kept");
        EXPECT_TRUE(values.empty());
        EXPECT_TRUE(manager.waitUntilIdle());
    }

    Testing::LogCapture log;
    std::optional<std::wstring> reply;
    Standin::BusConnection manager;
    SettingsManagerClient client{nullptr};
    // What the calls below use.
    SettingsManager* target = &client;

    std::chrono::milliseconds timeout = Standin::kPatience;
    std::wstring value = L"kept";
    PropertyMap values;
    const Call setOne = [this] { return target->setProperty(L"a", 1, timeout); };
    const Call getOne = [this] { return target->getProperty(L"a", value, timeout); };
    const Call removeOne = [this] { return target->removeProperty(L"a", timeout); };
    const Call setList = [this] { return target->setProperties({{L"a", L"1"}}, timeout).at(L"a"); };
    const Call getList = [this] { return target->getProperties({L"a"}, values, timeout).at(L"a"); };
    const Call removeList = [this] { return target->removeProperties({L"a"}, timeout).at(L"a"); };
    const Call getPrefix = [this] { return target->getPropertiesByPrefix(L"a", values, timeout); };
    const Call removePrefix = [this] { return target->removePropertiesByPrefix(L"a", timeout); };
};

TEST_F(SettingsReplies, ARequestThatTheBusRefusesFails)
{
    Standin::Faults faults;
    faults.failEvery("Tarnel::request");
    const std::wstring code = L" request. Error code: MODULE_STATUS_UNSUCCESSFUL(2147483650)";
    expectFailure(setOne, {L"2 Impl::setProperty: Failed to make set property" + code});
    expectFailure(getOne, {L"2 getProperty: Failed to make get property" + code});
    expectFailure(removeOne, {L"2 removeProperty: Failed to make remove property" + code});
    expectFailure(setList, {L"2 Impl::sendSetPropertiesRequest: Failed to make set properties" + code,
                            L"4 Impl::setProperties: Failed to set properties. Unable to make request."});
    expectFailure(getList, {L"2 getProperties: Failed to make get properties" + code});
    expectFailure(getPrefix, {L"2 getPropertiesByPrefix: Failed to make get properties" + code});
    expectFailure(removeList, {L"2 removeProperties: Failed to make remove properties" + code});
    expectFailure(removePrefix, {L"2 removePropertiesByPrefix: Failed to make remove properties by prefix" + code});
}

TEST_F(SettingsReplies, AnUnansweredRequestTimesOut)
{
    timeout = 20ms;
    expectFailure(getOne, {L"2 Impl::getSettingPropertyResponse: Property request timed out. Returning."});
    expectFailure(getPrefix, {L"2 Impl::getSettingPropertyResponseList: Property list request timed out. Returning."});
}

TEST_F(SettingsReplies, ARequestThatTheBusEndsWithAFailureIsADataError)
{
    Testing::FakeBus bus;
    bus.duringRequest = [](const Testing::FakeBus::Request& request) { request.end(MODULE_STATUS_UNSUCCESSFUL); };
    SettingsManagerClient failing{bus.makeClient()};
    target = &failing;

    const std::wstring single =
        L"2 Impl::getSettingPropertyResponse: Property request failed with DATA_ERROR. Returning.";
    const std::wstring list =
        L"2 Impl::getSettingPropertyResponseList: Property list request failed with DATA_ERROR. Returning.";
    const std::wstring unparsed = L" Failed to parse remove properties response. Error code: MODULE_STATUS_SUCCESS(0)";
    for (const Call& call : {setOne, getOne, removeOne})
        expectFailure(call, {single});
    expectFailure(setList, {list, L"4 Impl::setProperties: Failed to set properties. Unable to make request."});
    expectFailure(getList, {list});
    expectFailure(getPrefix, {list});
    expectFailure(removeList, {list, L"2 removeProperties:" + unparsed});
    expectFailure(removePrefix, {list, L"2 removePropertiesByPrefix:" + unparsed});
    EXPECT_EQ(bus.requests.size(), 8u);
}

TEST_F(SettingsReplies, ASingleReplyMustNameThePropertyAndSucceed)
{
    const std::wstring unparsed =
        L"2 Impl::getSettingPropertyResponse: Failed to parse settings manager response message. Returning.";
    const std::pair<std::wstring, std::wstring> wrongForAll[] = {
        {L"", unparsed},
        {L"[]", unparsed},
        {LR"({"status":true,"value":"1"})",
         L"2 Impl::verifyPropertyName: Failed to read settings manager response property name."},
        {LR"({"name":"A","status":true,"value":"1"})",
         L"2 Impl::verifyPropertyName: Response property name (A) does not match expected property name (a)."},
    };
    for (const auto& [payload, line] : wrongForAll) {
        reply = payload;
        for (const Call& call : {setOne, getOne, removeOne})
            expectFailure(call, {line});
    }

    reply = LR"({"name":"a","status":"true","value":"1"})";
    expectFailure(setOne, {L"2 Impl::setProperty: Failed to read settings manager response status."});
    expectFailure(getOne, {L"2 Impl::getPropertyValue: Failed to read settings manager response status."});
    expectFailure(removeOne, {L"2 removeProperty: Failed to read settings manager response status."});

    reply = LR"({"name":"a","status":false,"value":"1"})";
    expectFailure(setOne, {L"2 Impl::setProperty: Settings Manager failed to set property value."});
    expectFailure(getOne, {});
    expectFailure(removeOne, {L"2 removeProperty: Settings Manager failed to remove property."});

    reply = LR"({"name":"a","status":true,"value":1})";
    expectFailure(getOne, {L"2 Impl::getPropertyValue: Failed to read settings manager response value."});
}

TEST_F(SettingsReplies, AListReplyMustHoldOnlyObjects)
{
    reply = L"[]";
    expectFailure(
        removeList,
        {L"2 Impl::getSettingPropertyResponseList: Failed to parse settings manager response message. Returning.",
         L"2 removeProperties: Failed to parse remove properties response. Error code: MODULE_STATUS_SUCCESS(0)"});

    reply = LR"({"responses":[{"name":"a","status":true,"value":"1"},"a"]})";
    expectFailure(setList, {L"4 Impl::setProperties: Failed to set properties. Unable to parse responses."});
    expectFailure(getList, {});
    expectFailure(getPrefix, {});
    expectFailure(removeList, {L"4 removeProperties: Failed to parse statuses from remove properties response."});

    reply = L"{}";
    for (const Call& call : {setList, getList, removeList, removePrefix})
        expectFailure(call, {});
    EXPECT_TRUE(getPrefix());
}

TEST_F(SettingsReplies, ABadEntryDoesNotSpoilTheOthers)
{
    reply = LR"({"responses":[{"status":true},{"name":"x","status":true,"value":"9"},{"name":"a"},)"
            LR"({"name":"b","status":false},{"name":"c","status":true,"value":"3"}]})";
    const Texts names{L"a", L"b", L"c"};
    const PropertyResults onlyC{{L"a", false}, {L"b", false}, {L"c", true}};

    EXPECT_EQ(client.setProperties({{L"a", L""}, {L"b", L""}, {L"c", L""}}, timeout), onlyC);
    EXPECT_THAT(takeLog(),
                ElementsAre(L"2 Impl::setProperties: Failed to read settings property response name.",
                            L"2 Impl::setProperties: Received unexpected setting property response. Name: x.",
                            L"2 Impl::setProperties: Failed to read settings manager response status. Property Name: a",
                            L"2 Impl::setProperties: Settings Manager failed to set property value. Property Name: b"));

    EXPECT_EQ(client.removeProperties(names, timeout), onlyC);
    EXPECT_THAT(takeLog(),
                ElementsAre(L"2 removeProperties: Failed to read settings property response name.",
                            L"2 removeProperties: Received unexpected setting property. Name: x.",
                            L"2 removeProperties: Failed to read settings manager response status. Property Name: a",
                            L"2 removeProperties: Settings Manager failed to remove property. Property Name: b"));

    EXPECT_EQ(client.getProperties(names, values, timeout), onlyC);
    EXPECT_EQ(values, (PropertyMap{{L"c", L"3"}}));
    EXPECT_THAT(takeLog(), ElementsAre(L"2 getProperties: Failed to read settings property response name.",
                                       L"2 getProperties: Received an unexpected setting property. Name: x.",
                                       L"2 Impl::getPropertyValue: Failed to read settings manager response status."));

    EXPECT_TRUE(getPrefix());
    EXPECT_EQ(values, (PropertyMap{{L"c", L"3"}, {L"x", L"9"}}));
    EXPECT_THAT(takeLog(),
                ElementsAre(L"2 getPropertiesByPrefix: Failed to read settings property response name. Skipping",
                            L"2 Impl::getPropertyValue: Failed to read settings manager response status."));

    EXPECT_EQ(client.removePropertiesByPrefix(Texts{L"a"}, timeout),
              (PropertyResults{{L"a", false}, {L"x", true}, {L"c", true}}));
}

// A reply that has already ended, for the statuses that the bus standin never gives.
class EndedReply final : public Reply {
public:
    explicit EndedReply(REPLY_STATUS status) : status_(status) {}

    REPLY_STATUS getStatus() const override { return status_; }
    std::shared_ptr<Message> getReply() const override { return nullptr; }
    REPLY_STATUS wait() override { return status_; }
    REPLY_STATUS waitFor(const std::chrono::milliseconds&) override { return status_; }

private:
    REPLY_STATUS status_;
};

TEST(SettingsReplyStatus, EachWayOfFailingHasItsOwnLineForOneAndForAList)
{
    const struct {
        REPLY_STATUS status;
        const wchar_t* one;
        const wchar_t* list;
    } cases[] = {
        {REPLY_STATUS_TIMEOUT, L"Property request timed out. Returning.",
         L"Property list request timed out. Returning."},
        {REPLY_STATUS_DATA_ERROR, L"Property request failed with DATA_ERROR. Returning.",
         L"Property list request failed with DATA_ERROR. Returning."},
        {REPLY_STATUS_PENDING, L"Property request failed on wait() with unknown error.",
         L"Property list request failed on wait() with unknown error."},
    };

    Testing::LogCapture log;
    for (const auto& [status, one, list] : cases) {
        SCOPED_TRACE(status);
        const EndedReply reply(status);
        JSONFormatter response;
        EXPECT_FALSE(Quenra::SettingsReplies::getSettingPropertyResponse(reply, response));
        EXPECT_FALSE(Quenra::SettingsReplies::getSettingPropertyResponseList(reply, response));
        EXPECT_THAT(log.texts(LOG_WARNING), ElementsAre(one, list));
        log.clear();
    }
}

} // namespace
