// A small module for the tests of the framework inside a real DLL. It tells what happens to it by publishing.
#include "framework/module/BaseModule.h"
#include "framework/module/ModuleFactory.h"

#include <algorithm>

namespace Quenra {
namespace {

using namespace std::chrono_literals;

class TestModule : public BaseModule {
public:
    ~TestModule() override { publish(createMessage(L"Test.Destroyed", L"", L"")); }

    MODULE_STATUS initialize() override
    {
        const MODULE_STATUS results[] = {
            subscribe(L"Test.Echo", kAlias, std::bind_front(&TestModule::echo, this)),
            subscribe(L"Test.Ask", kAlias, std::bind_front(&TestModule::ask, this)),
            subscribe(L"Test.Throw", kAlias, [](auto) -> MODULE_STATUS { throw 1; }),
            subscribeFilter(L"Test\\.Any\\..*", kAlias,
                            [this](auto message) { return tell(L"Test.Matched", message->getName()); }),
        };
        return std::ranges::max(results);
    }

    MODULE_STATUS start() override { return tell(L"Test.Started"); }
    MODULE_STATUS stop() override { return tell(L"Test.Stopped"); }
    MODULE_STATUS uninitialize() override { return unsubscribe(kAlias); }

private:
    static constexpr wchar_t kAlias[] = L"all";

    MODULE_STATUS tell(std::wstring_view name, std::wstring_view payload = {})
    {
        return publish(createMessage(name, getModuleName(), payload));
    }

    MODULE_STATUS echo(const std::shared_ptr<Message>& message)
    {
        const auto answer = createMessage(L"Test.Echoed", getModuleName(), prefix_ + message->getPayload());
        if (const uint64_t replyId = message->getHeader()->replyId) {
            setHeaderFlag(answer->getHeader(), MESSAGE_FLAG_REPLY);
            answer->getHeader()->replyId = replyId;
        }
        return publish(answer);
    }

    MODULE_STATUS ask(const std::shared_ptr<Message>& message)
    {
        std::shared_ptr<Reply> reply;
        if (const MODULE_STATUS status =
                request(createMessage(L"Host.Question", L"", message->getPayload()), reply, 20s))
            return status;
        return reply->wait() == REPLY_STATUS_SUCCESS ? tell(L"Test.Heard", reply->getReply()->getPayload())
                                                     : MODULE_STATUS_DATA_ERROR;
    }

    // On the heap, so that a handler on a destroyed module would read freed memory.
    std::wstring prefix_ = L"The module heard: ";
};

} // namespace

MODULE_STATUS createModule(Module** module)
{
    if (!module)
        return MODULE_STATUS_INVALID_PARAMETER;
    *module = new TestModule;
    return MODULE_STATUS_SUCCESS;
}

void destroyModule(Module* module)
{
    delete module;
}

} // namespace Quenra
