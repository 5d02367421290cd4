#include "foundation/win/Module.h"
#include "standins/host/Host.h"
#include "standins/machine/FileLog.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "tests/support/ResourceUsage.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>

#include <array>

extern "C" MODULE_STATUS DriveFromPlainC(CreateObjectFunction createObject, wchar_t* text, size_t capacity);

namespace {

using namespace Standin;
using namespace testing;

std::wstring TestModulePath()
{
    return StagedFile(L"TestModule.dll");
}

// "name|sender|payload" of what the modules have sent since the last call.
std::vector<std::wstring> TakePublished(Host& host)
{
    std::vector<std::wstring> lines;
    for (const BusMessage& message : host.published())
        lines.push_back(message.name + L'|' + message.sender + L'|' + message.payload);
    host.clearPublished();
    return lines;
}

class ModuleLife : public TestWithParam<Initialization> {
protected:
    Host host;
    ModuleLibrary library{TestModulePath()};
    HostedModule module{library, L"Probe"};
};

INSTANTIATE_TEST_SUITE_P(Both, ModuleLife, Values(Initialization::OwnConnection, Initialization::HostConnection));

TEST_P(ModuleLife, PublishesSubscribesRequestsAndGetsDirectMessages)
{
    host.answer(L"Host.Question", [](const BusMessage& request) { return request.payload + L" Yes."; });
    ASSERT_EQ(module.launch(GetParam()), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(host.library().control().count(), FieldsAre(1, 4, 0));
    EXPECT_THAT(TakePublished(host), ElementsAre(L"Test.Started|Probe|"));

    const auto playAll = [&](const auto& send) {
        EXPECT_EQ(send(L"Test.Throw", L""), 0x8000000F);
        EXPECT_EQ(send(L"Test.Echo", L"\u00e9\xd800"), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(send(L"Test.Any.Thing", L""), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(send(L"Test.Ask", L"Well?"), MODULE_STATUS_SUCCESS);
        EXPECT_THAT(TakePublished(host),
                    ElementsAre(L"Test.Echoed|Probe|The module heard: \u00e9\xd800",
                                L"Test.Matched|Probe|Test.Any.Thing", L"Host.Question|TestModule.dll|Well?",
                                L"Test.Heard|Probe|Well? Yes."));
    };
    playAll([&](auto name, auto payload) { return host.deliver(name, payload); });
    playAll([&](auto name, auto payload) { return module.directMessage(name, payload); });

    EXPECT_EQ(module.stop(), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(module.uninitialize(), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(host.deliver(L"Test.Echo"), MODULE_STATUS_NO_SUBSCRIBERS);
    EXPECT_EQ(module.destroy(), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(TakePublished(host), ElementsAre(L"Test.Stopped|Probe|", L"Test.Destroyed|TestModule.dll|"));
    EXPECT_THAT(host.library().control().count(), FieldsAre(0, 0, 0));
}

TEST_P(ModuleLife, AReplyGoesToTheRequesterAndItsCopyToTheSubscribers)
{
    std::vector<BusMessage> copies;
    BusConnection bystander;
    bystander.subscribe(L"Test.Echoed", [&](const BusMessage& message) { copies.push_back(message); });
    ASSERT_EQ(module.launch(GetParam()), MODULE_STATUS_SUCCESS);

    const auto reply = host.request({L"Test.Echo", L"you"});
    ASSERT_TRUE(reply && host.waitUntilIdle());
    EXPECT_TRUE(reply->isReply());
    EXPECT_EQ(reply->payload, L"The module heard: you");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FALSE(copies[0].isReply());
    EXPECT_EQ(copies[0].payload, reply->payload);
}

TEST_P(ModuleLife, DestroyingWithMessagesInFlightLeavesNothingBehind)
{
    host.answer(L"Host.Question", [](const BusMessage&) { return L""; });
    const auto runCycles = [&](int count) {
        for (int cycle = 0; cycle < count; ++cycle) {
            ASSERT_EQ(module.launch(GetParam()), MODULE_STATUS_SUCCESS);
            for (int round = 0; round < 10; ++round) {
                for (const wchar_t* name : {L"Test.Echo", L"Test.Ask", L"Test.Throw"})
                    host.publish(name);
            }
            ASSERT_TRUE(host.waitFor(L"Test.Heard"));
            ASSERT_EQ(cycle % 2 ? module.shutDown() : module.destroy(), MODULE_STATUS_SUCCESS);

            ASSERT_TRUE(host.waitUntilIdle());
            ASSERT_EQ(host.published().back().name, L"Test.Destroyed");
            host.clearPublished();
        }
    };

    runCycles(10);
    const size_t heap = Testing::HeapBytesInUse();
    const size_t handles = Testing::OpenHandleCount();
    runCycles(100);
    EXPECT_EQ(Testing::HeapBytesInUse(), heap);
    EXPECT_EQ(Testing::OpenHandleCount(), handles);
}

// No Host here: a module takes a bus library that is loaded already without looking at the file.
class BusLibrarySearch : public Test {
protected:
    BusLibrarySearch() { EXPECT_TRUE(DeleteFileW(InstallBusLibrary().c_str())); }
    ~BusLibrarySearch() override { DeleteFileW(L"C:\\Host\\Tarnel.dll"); }

    // The file that the module has loaded as its bus library; empty when its initialisation failed.
    static std::wstring LoadedByAModule()
    {
        const ModuleLibrary library(TestModulePath());
        HostedModule module(library, L"Probe");
        const MODULE_STATUS status = module.launch();
        const HMODULE loaded = GetModuleHandleW(L"Tarnel.dll");
        const std::wstring path = loaded ? Faltrix::ModulePath(loaded) : L"";

        module.shutDown();
        EXPECT_EQ(GetModuleHandleW(L"Tarnel.dll"), nullptr);
        EXPECT_EQ(status, loaded ? MODULE_STATUS_SUCCESS : 0x8000000F);
        return path;
    }

    Testing::TempFolder installFolder;
};

TEST_F(BusLibrarySearch, TheProgramsFolderComesBeforeTheInstallFolder)
{
    EXPECT_EQ(LoadedByAModule(), L"");

    const std::wstring installed = InstallFile(StagedFile(L"Tarnel.dll"), installFolder.path());
    SetText(L"SOFTWARE\\VELCOR\\HUBWK", L"Install Dir", installFolder.path());
    EXPECT_EQ(LoadedByAModule(), installed);

    InstallBusLibrary();
    EXPECT_EQ(LoadedByAModule(), L"C:\\Host\\Tarnel.dll");
}

TEST_F(BusLibrarySearch, AnUnsignedCopyIsRefusedAndTheModulesLogSaysWhy)
{
    EnableFileLog();
    InstallFile(StagedFile(L"unsigned\\Tarnel.dll"), L"C:\\Host");
    EXPECT_EQ(LoadedByAModule(), L"");
    EXPECT_THAT(ReadFileLog(L"Probe"), HasSubstr(L"LoadLibrary Failed. GLE: 5"));
}

TEST(ModuleContract, AHostInPlainCDrivesTheModuleAndUnloadsIt)
{
    {
        const ModuleLibrary library(TestModulePath());
        const auto createObject = Faltrix::FindExport<CreateObjectFunction>(library.handle(), "CreateObject");
        EXPECT_EQ(createObject(0), &library.functions());
        EXPECT_EQ(Faltrix::FindExport<GetVersionNumFunction>(library.handle(), "GetVersionNum")(), 2001000u);
        EXPECT_STREQ(Faltrix::FindExport<GetVersionStrFunction>(library.handle(), "GetVersionStr")(), "2.1.0");

        std::array<wchar_t, 256> text{};
        EXPECT_EQ(DriveFromPlainC(createObject, text.data(), text.size()), MODULE_STATUS_SUCCESS);
        EXPECT_STREQ(
            text.data(),
            L"Test.Started|C||140;Test.Matched|C|Test.Any.X|160;Test.Stopped|C||140;Test.Destroyed|TestModule.dll||170;");
        EXPECT_EQ(GetModuleHandleW(L"Tarnel.dll"), nullptr);
    }
    EXPECT_EQ(GetModuleHandleW(L"TestModule.dll"), nullptr);
}

} // namespace
