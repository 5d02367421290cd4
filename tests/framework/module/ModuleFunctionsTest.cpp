#include "framework/contract/ModuleFunctions.h"

#include "framework/module/BaseModule.h"
#include "framework/module/ModuleFactory.h"
#include "framework/settings/ModuleWithSettings.h"
#include "framework/settings/SettingsManagerClient.h"
#include "standins/host/Host.h"
#include "tests/framework/bus/FakeBus.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <future>
#include <mutex>

namespace {

// Each test decides what the next NewModule makes.
std::function<MODULE_STATUS(Quenra::Module**)> factory;

} // namespace

// Supplies the table's way to make a module. The factory must be assigned before a handle is
// created, because calling an empty std::function throws.
MODULE_STATUS Quenra::createModule(Module** module)
{
    return factory(module);
}

// Deletes through the base pointer, which runs the derived destructor and with it the hook of a
// mock.
void Quenra::destroyModule(Module* module)
{
    delete module;
}

namespace {

using namespace Quenra;
using namespace std::chrono_literals;
using namespace testing;
using Quenra::internal::ModuleManagerShim;
using Standin::Initialization;

// Mocks the four life cycle steps on top of either a plain module or a base module, so both kinds
// can be driven by the same tests.
template <typename Base>
class MockSteps : public Base {
public:
    using Base::Base;
    // The hook runs while the Base part is still whole, so it can still publish through the
    // module. Members of classes derived from this one are already gone by then.
    ~MockSteps() override { destructing(); }

    MOCK_METHOD(MODULE_STATUS, initialize, (), (override));
    MOCK_METHOD(MODULE_STATUS, start, (), (override));
    MOCK_METHOD(MODULE_STATUS, stop, (), (override));
    MOCK_METHOD(MODULE_STATUS, uninitialize, (), (override));

    // Starts as a function that does nothing, since an empty one would throw inside the destructor
    // and end the process.
    std::function<void()> destructing = [] {};
};

// Replaces baseInitialize as well, so a test can look at the arguments the table passes and choose
// the result.
class MockBaseModule : public MockSteps<BaseModule> {
public:
    MOCK_METHOD(MODULE_STATUS, baseInitialize,
                (const std::wstring&, const std::wstring&, const ModuleProperties&, std::shared_ptr<ModuleManagerShim>,
                 std::shared_ptr<MessageBus>),
                (override));
};

class ModuleTable : public Test {
protected:
    // Makes the module up front so that the test can set expectations on it. The handle takes it
    // over, so the reference is valid only until the handle is destroyed, and the factory must not
    // be used for a second handle.
    template <typename Made>
    Made& create()
    {
        auto* const made = new Made;
        factory = [made](Module** module) { return *module = made, MODULE_STATUS_SUCCESS; };
        EXPECT_EQ(hosted.create(), MODULE_STATUS_SUCCESS);
        return *made;
    }

    MODULE_STATUS initializeWith(const wchar_t* name, const wchar_t* secondName, uint32_t count,
                                 const wchar_t* const* keys, const wchar_t* const* values)
    {
        // Returning the sum of the context and the three arguments lets one number show what
        // arrived. It captures nothing, which it must not do to convert to a plain function
        // pointer.
        const auto callback = [](void* context, uint64_t first, uint64_t second, uint64_t third) {
            return reinterpret_cast<uint64_t>(context) + first + second + third;
        };
        return table.InitializeModuleV2(hosted.handle(), name, secondName, count, keys, values,
                                        reinterpret_cast<void*>(4000), callback, &bus, &bus.kFunctions);
    }

    Testing::LogCapture log;
    Testing::FakeBus bus;
    const ModuleFunctions& table = *static_cast<const ModuleFunctions*>(CreateObject(0));
    // Declared last because it needs the table, and destroyed first among these members, while the
    // bus and the log still exist.
    Standin::HostedModule hosted{table, L""};
};

TEST_F(ModuleTable, RefusesANullHandleAndAHandleWithoutAModule)
{
    const auto useHandle = [&] {
        return std::vector{hosted.initialize(),
                           hosted.start(),
                           hosted.stop(),
                           hosted.uninitialize(),
                           hosted.directMessage(L"A"),
                           hosted.initialize(&bus, &bus.kFunctions)};
    };
    EXPECT_EQ(table.NewModule(nullptr, L""), 0x80000008);
    EXPECT_EQ(hosted.destroy(), 0x80000008);
    EXPECT_THAT(useHandle(), Each(0x80000008));

    std::vector<std::wstring> functions;
    for (const auto& entry : log.entries()) {
        // The list is still empty only for the first entry, which comes from the null address
        // given to NewModule. The others complain about the handle itself.
        EXPECT_THAT(entry, FieldsAre(LOG_ERROR, L"ModuleFunctions", _,
                                     functions.empty() ? L"Invalid handle address." : L"Invalid handle."));
        functions.push_back(entry.function);
    }
    EXPECT_THAT(functions, ElementsAre(L"NewModule", L"DestroyModule", L"InitializeModule", L"StartModule",
                                       L"StopModule", L"UninitializeModule", L"DirectMessage", L"InitializeModuleV2"));

    // Success without a module written gives a handle that exists but holds nothing. It is refused
    // everywhere except in DestroyModule, which must still release it.
    factory = [](Module**) { return MODULE_STATUS_SUCCESS; };
    ASSERT_EQ(hosted.create(), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(useHandle(), Each(0x80000008));
    EXPECT_EQ(hosted.destroy(), MODULE_STATUS_SUCCESS);
}

TEST_F(ModuleTable, AFailedFactoryLeavesTheHandleUnwritten)
{
    // A marker that is neither null nor ever dereferenced, so a handle reset to null would be
    // noticed too.
    ModuleHandle* const untouched = reinterpret_cast<ModuleHandle*>(8);
    ModuleHandle* handle = untouched;
    factory = [](Module**) { return MODULE_STATUS_NO_MEMORY; };
    EXPECT_EQ(table.NewModule(&handle, nullptr), MODULE_STATUS_NO_MEMORY);
    // An exception gets one general status whatever its type: even bad_alloc does not become the
    // no-memory status.
    factory = [](Module**) -> MODULE_STATUS { throw std::bad_alloc(); };
    EXPECT_EQ(table.NewModule(&handle, nullptr), MODULE_STATUS_UNKNOWN_EXCEPTION);
    EXPECT_EQ(handle, untouched);
}

TEST_F(ModuleTable, DrivesAPlainModuleWithoutABusAndStopsItsExceptions)
{
    auto& module = create<MockSteps<Module>>();
    // The first pass shows that return values come through unchanged. The second throws an int, a
    // standard exception and a string literal, none of which may cross the C boundary.
    EXPECT_CALL(module, initialize).WillOnce(Return(1)).WillOnce(Throw(1));
    EXPECT_CALL(module, start).WillOnce(Return(2)).WillOnce(Throw(std::bad_alloc()));
    EXPECT_CALL(module, stop).WillOnce(Return(3)).WillOnce(Throw("text"));
    EXPECT_CALL(module, uninitialize).WillOnce(Return(4)).WillOnce(Throw(std::runtime_error("")));
    const auto takeSteps = [&] {
        return std::vector{hosted.initialize(nullptr, nullptr), hosted.start(), hosted.stop(), hosted.uninitialize()};
    };

    EXPECT_THAT(takeSteps(), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(takeSteps(), Each(0x8000000F));
    // A module that is not a base module has nothing to receive a message, and this counts as
    // success.
    EXPECT_EQ(hosted.directMessage(L"A"), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(log.entries(), IsEmpty());
}

TEST_F(ModuleTable, HandsTheHostsArgumentsToTheBaseAndStopsWhenItFails)
{
    auto& module = create<MockBaseModule>();
    std::shared_ptr<ModuleManagerShim> manager;
    EXPECT_CALL(module,
                baseInitialize(Eq(L"First"), Eq(L"Second"), ModuleProperties{{L"k", L"1"}, {L"K", L"2"}}, _, NotNull()))
        .WillOnce(DoAll(SaveArg<3>(&manager), Return(MODULE_STATUS_DATA_ERROR)));
    // A failed base initialisation must end the sequence before the module's own step.
    EXPECT_CALL(module, initialize).Times(0);

    // Keys differ by case and the first of two equal keys wins, so k, K, k with 1, 2, 3 arrives as
    // k = 1 and K = 2.
    const wchar_t* const keys[] = {L"k", L"K", L"k"};
    const wchar_t* const values[] = {L"1", L"2", L"3"};
    EXPECT_EQ(initializeWith(L"First", L"Second", 3, keys, values), MODULE_STATUS_DATA_ERROR);
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"Failed to initialize base module. Error code 2147483654."));
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->call(300, 20, 1), 4301u);
}

TEST_F(ModuleTable, RefusesNullStringsArraysAndBuses)
{
    create<BaseModule>();
    const wchar_t* const texts[] = {L"a", L"b"};
    const wchar_t* const holed[] = {L"a", nullptr};
    // The module has not been initialised yet, so the last three results also show that null texts
    // are refused before the state is looked at.
    const std::vector results = {
        initializeWith(nullptr, L"", 0, texts, texts),
        initializeWith(L"", nullptr, 0, texts, texts),
        initializeWith(L"", L"", 2, nullptr, texts),
        initializeWith(L"", L"", 2, texts, nullptr),
        initializeWith(L"", L"", 2, holed, texts),
        initializeWith(L"", L"", 2, texts, holed),
        table.DirectMessage(hosted.handle(), nullptr, nullptr, L"", L""),
        table.DirectMessage(hosted.handle(), nullptr, L"", nullptr, L""),
        table.DirectMessage(hosted.handle(), nullptr, L"", L"", nullptr),
    };
    EXPECT_THAT(results, Each(MODULE_STATUS_INVALID_PARAMETER));
    // The bus and its function table are needed together. Giving only one fails and leaves the
    // module without a bus, as the direct message below shows.
    EXPECT_EQ(hosted.initialize(nullptr, &bus.kFunctions), MODULE_STATUS_UNKNOWN_EXCEPTION);
    EXPECT_EQ(hosted.initialize(&bus, nullptr), MODULE_STATUS_UNKNOWN_EXCEPTION);
    EXPECT_EQ(hosted.directMessage(L"A"), MODULE_STATUS_INVALID_STATE);

    // With a count of 0 the arrays are not needed and may be null.
    EXPECT_EQ(initializeWith(L"", L"", 0, nullptr, nullptr), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(table.DirectMessage(hosted.handle(), nullptr, L"", L"", L""), MODULE_STATUS_SUCCESS);
}

// The modules' connections to the stand-in bus keep no subscription once their owner has begun to end them.
void WaitUntilTheModulesHaveNoSubscriptions(const Standin::Host& host)
{
    // Polls without a time limit, giving up the time slice between checks. A subscription that
    // nobody ends would therefore hang the test.
    while (host.library().control().count().subscriptions != 0)
        SwitchToThread();
}

// DestroyModule without UninitializeModule, on the stand-in bus.
class Teardown : public ModuleTable, public WithParamInterface<Initialization> {
protected:
    Teardown() { EXPECT_EQ(hosted.initialize(GetParam()), MODULE_STATUS_SUCCESS); }

    // Called inside a handler. The count reaches zero only after teardown has begun, provided that
    // a subscription existed when the wait started.
    void waitForDestroyModule() const { WaitUntilTheModulesHaveNoSubscriptions(host); }

    // Holds a callback until the destructor starts, or for long enough that a wrong destructor would have.
    void expectToFinishBeforeTheDestructor()
    {
        waitForDestroyModule();
        // A future can be taken from a promise only once, so this helper can run only once in a
        // test.
        EXPECT_EQ(destructorStarted.get_future().wait_for(50ms), std::future_status::timeout);
        // Set as the handler's last act, so destroyOnceEntered can tell whether DestroyModule
        // really waited for it.
        finished = true;
    }

    void destroyOnceEntered()
    {
        // Set before the handle is destroyed, as the hook is what tells the waiting handler of a
        // destructor that came too early.
        module.destructing = [&] { destructorStarted.set_value(); };
        // Without this wait DestroyModule could end the subscription before the handler had
        // started, and nothing would be tested.
        entered.get_future().wait();
        EXPECT_EQ(hosted.destroy(), MODULE_STATUS_SUCCESS);
        EXPECT_TRUE(finished);
        EXPECT_THAT(host.library().control().count(), FieldsAre(0, 0, 0));
    }

    static MODULE_STATUS ignore(std::shared_ptr<Quenra::Message>) { return MODULE_STATUS_SUCCESS; }

    std::promise<void> entered;
    std::promise<void> destructorStarted;
    // Atomic because the handler writes it on another thread while the test thread reads it.
    std::atomic<bool> finished = false;
    // Must exist before the constructor body initialises the module on it.
    Standin::Host host;
    MockSteps<BaseModule>& module = create<NiceMock<MockSteps<BaseModule>>>();
};

INSTANTIATE_TEST_SUITE_P(Both, Teardown, Values(Initialization::OwnConnection, Initialization::HostConnection));

TEST_P(Teardown, TheDestructorGetsNoCallbackButCanStillPublish)
{
    std::atomic<int> callbacks = 0;
    const auto count = [&](auto) { return ++callbacks, MODULE_STATUS_SUCCESS; };
    module.subscribe(L"A", count);
    module.subscribeFilter(L".*", count);
    // The hour keeps the request open, so that no timeout can call the handler before the
    // destructor sends the answer.
    module.request(createMessage(L"Question", L"", L""), count, 1h);
    ASSERT_TRUE(host.waitUntilIdle());
    // The filter matches every name and may have counted the module's own question, so counting
    // starts afresh here.
    callbacks = 0;

    // Inside the destructor no message finds a subscriber and a late answer must not reach its
    // handler, yet publishing has to work as before.
    module.destructing = [&] {
        EXPECT_EQ(host.deliver(L"A"), MODULE_STATUS_NO_SUBSCRIBERS);
        host.reply(host.published(L"Question").at(0), {L"Answer"});
        EXPECT_EQ(module.publish(createMessage(L"Farewell", L"", L"")), MODULE_STATUS_SUCCESS);
        EXPECT_TRUE(host.waitUntilIdle());
    };
    hosted.destroy();
    EXPECT_EQ(callbacks, 0);
    EXPECT_THAT(host.published(L"Farewell"), SizeIs(1));
}

TEST_P(Teardown, ARunningHandlerKeepsTheWholeBus)
{
    host.answer(L"Question", [](const auto&) { return L"yes"; });
    module.subscribe(L"A", [&](auto) {
        // From here the handler runs while DestroyModule waits for it, so the calls below all meet
        // a module that is being torn down.
        entered.set_value();
        waitForDestroyModule();

        const auto question = createMessage(L"Question", L"", L"");
        std::shared_ptr<Reply> reply;
        std::promise<void> handled;
        EXPECT_EQ(module.publish(createMessage(L"Late", L"", L"")), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(module.request(
                      question, [&](auto) { handled.set_value(); }, 1h),
                  MODULE_STATUS_SUCCESS);
        // The reply handler runs on another thread and refers to the local promise, so it has to
        // finish before this scope ends.
        handled.get_future().wait();
        EXPECT_EQ(module.request(question, reply, 1h), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(reply->wait(), REPLY_STATUS_SUCCESS);
        // New subscriptions are refused at this stage, since they could bring in callbacks without
        // end, but ending one still succeeds.
        EXPECT_EQ(module.subscribe(L"B", ignore), MODULE_STATUS_INVALID_STATE);
        EXPECT_EQ(module.unsubscribe(L"A"), MODULE_STATUS_SUCCESS);

        expectToFinishBeforeTheDestructor();
        return MODULE_STATUS_SUCCESS;
    });

    host.publish(L"A");
    destroyOnceEntered();
    EXPECT_THAT(host.published(L"Late"), SizeIs(1));
}

TEST_P(Teardown, WaitsForAHandlerThatHasUnsubscribedItself)
{
    // Keeps the count above zero after the handler has removed its own subscription. Without it
    // the wait for DestroyModule would return too early.
    module.subscribe(L"Other", ignore);
    module.subscribe(L"A", [&](auto) {
        module.unsubscribe(L"A");
        entered.set_value();
        expectToFinishBeforeTheDestructor();
        return MODULE_STATUS_SUCCESS;
    });

    host.publish(L"A");
    destroyOnceEntered();
}

TEST_P(Teardown, ARunningHandlerSeesNoFieldChangeWhenTheModuleIsInitialisedAgain)
{
    // Starts with a value no module has here, so a handler that never ran would be noticed.
    std::wstring nameSeen = L"none";
    module.subscribe(L"A", [&](auto) {
        entered.set_value();
        waitForDestroyModule();
        nameSeen = module.getModuleName();
        return MODULE_STATUS_SUCCESS;
    });
    host.publish(L"A");
    entered.get_future().wait();

    const auto manager = std::make_shared<ModuleManagerShim>(nullptr, nullptr);
    // Initialising again ends the old subscriptions and waits for the running handler before it
    // changes the name. That wait also makes it correct to read nameSeen next without a lock.
    EXPECT_EQ(module.baseInitialize(L"Again", L"", {}, manager, bus.makeClient()), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(nameSeen, L"");
    EXPECT_EQ(module.getModuleName(), L"Again");
}

TEST_P(Teardown, WaitsForARunningReplyHandler)
{
    // A pending reply does not count as a subscription, so this one gives the handler something to
    // wait for.
    module.subscribe(L"Other", ignore);
    const auto handler = [&](auto) {
        entered.set_value();
        expectToFinishBeforeTheDestructor();
    };
    // Nobody answers and the timeout is zero, so the handler is soon called with the failure.
    module.request(createMessage(L"Ignored", L"", L""), handler, 0ms);
    destroyOnceEntered();
}

} // namespace

namespace {

// A module whose settings notifications use the state of the derived class, which marks itself dead when it goes.
class SettingsWatcher : public NiceMock<MockSteps<BaseModule>> {
public:
    struct State {
        ~State() { alive = false; }
        std::atomic<bool> alive = true;
    };
    using Noted = std::function<void(const std::wstring& name, const State& state)>;

    // Keeps a plain pointer, which stays valid only as long as the container holds the manager. It
    // is null if none could be made, and watch then returns false.
    explicit SettingsWatcher(const std::shared_ptr<Faltrix::IOCContainer>& container)
        : NiceMock(container), settings_(container->resolve<SettingsManager>(Faltrix::kUnnamedRegistration).get())
    {}

    bool watch(Noted noted)
    {
        return settings_ && settings_->subscribePropertySet(
                                [this, noted = std::move(noted)](const std::wstring& name) { noted(name, state_); });
    }

private:
    SettingsManager* const settings_;
    // Belongs to the most derived class, so it is destroyed before the hook in the base destructor
    // runs.
    State state_;
};

class SettingsTeardown : public ModuleTable {
protected:
    SettingsTeardown()
    {
        // Builds the module through the template under test, which supplies the container, and
        // keeps a typed pointer for the tests.
        factory = [this](Module** made) {
            const MODULE_STATUS status = createModuleWithSettings<SettingsWatcher>(made);
            module = static_cast<SettingsWatcher*>(*made);
            return status;
        };
        EXPECT_EQ(hosted.create(), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(hosted.initialize(), MODULE_STATUS_SUCCESS);
    }

    SettingsWatcher::Noted note()
    {
        return [this](const std::wstring& name, const SettingsWatcher::State& state) {
            // Notifications arrive on bus threads while the test thread reads the list.
            const std::scoped_lock lock(lock_);
            seen_.push_back(name + (state.alive ? L" alive" : L" dead"));
        };
    }

    std::vector<std::wstring> seen()
    {
        const std::scoped_lock lock(lock_);
        return seen_;
    }

    static constexpr wchar_t kPropertySet[] = L"SETTINGS_MANAGER_PROPERTY_SET";

    Standin::Host host;
    SettingsWatcher* module = nullptr;

private:
    std::mutex lock_;
    std::vector<std::wstring> seen_;
};

TEST_F(SettingsTeardown, NoNotificationReachesTheModuleOnceItsDestructionHasBegun)
{
    ASSERT_TRUE(module->watch(note()));
    EXPECT_EQ(host.deliver(kPropertySet, LR"({"name":"before"})"), MODULE_STATUS_SUCCESS);

    // The state is already gone when this hook runs, so the subscription must have ended before
    // the derived destructor started.
    module->destructing = [&] {
        EXPECT_EQ(host.deliver(kPropertySet, LR"({"name":"during"})"), MODULE_STATUS_NO_SUBSCRIBERS);
    };
    EXPECT_EQ(hosted.destroy(), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(seen(), ElementsAre(L"before alive"));
}

TEST_F(SettingsTeardown, DestroyModuleWaitsForARunningNotification)
{
    std::promise<void> entered;
    const SettingsWatcher::Noted noted = note();
    ASSERT_TRUE(module->watch([&](const std::wstring& name, const SettingsWatcher::State& state) {
        entered.set_value();
        // Holds the notification until DestroyModule has ended the subscription, then uses the
        // state, which must still be alive.
        WaitUntilTheModulesHaveNoSubscriptions(host);
        noted(name, state);
    }));

    // Publishing leaves the callback to another thread, so this one is free to destroy the module
    // meanwhile.
    EXPECT_EQ(host.publish(kPropertySet, LR"({"name":"running"})"), MODULE_STATUS_SUCCESS);
    entered.get_future().wait();
    EXPECT_EQ(hosted.destroy(), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(seen(), ElementsAre(L"running alive"));
}

} // namespace
