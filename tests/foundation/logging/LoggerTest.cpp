// The handler slot is one for each module, so every test takes a fresh DLL.
#include "tests/foundation/logging/DebuggerOutput.h"
#include "tests/foundation/logging/LoadedProbe.h"

#include <gmock/gmock.h>

#include <iomanip>
#include <sstream>

namespace {

using namespace testing;

// Keeps each line as "level source function: text".
class Handler final : public Faltrix::ILoggingHandler {
public:
    DWORD Log(Faltrix::BaseLogLevel level, const wchar_t* file, const wchar_t* function, int,
              const wchar_t* text) noexcept override
    {
        lines_.push_back(std::to_wstring(static_cast<int>(level)) + L' ' + file + L' ' + function + L": " + text);
        return ERROR_SUCCESS;
    }

    std::vector<std::wstring> takeLines() { return std::exchange(lines_, {}); }

    std::wstring address() const
    {
        std::wostringstream text;
        text << L"0x" << std::hex << std::uppercase << std::setfill(L'0') << std::setw(8)
             << (reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFF);
        return text.str();
    }

private:
    std::vector<std::wstring> lines_;
};

std::wstring Refusal(const std::wstring& function, DWORD error, const std::wstring& reason)
{
    wchar_t message[1024]{};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, message, std::size(message), nullptr);
    return L"2 internal_logging Faltrix::CLogger::" + function + L": " + message + L": " + reason;
}

class BaseLogger : public Test {
protected:
    Handler first;
    Handler second;
    Testing::LoadedProbe probe;
};

TEST_F(BaseLogger, WritesToTheDebuggerUntilAHandlerIsRegistered)
{
    const Testing::DebuggerOutput debugger;
    for (const int level : {0, 1, 2, 3})
        probe->BaseLog(level, L"100%s");
    EXPECT_EQ(probe->RegisterHandler(&first), 0u);
    probe->BaseLog(0, L"handled");

    EXPECT_THAT(debugger.lines,
                ElementsAre(L"Base(7): [INFO]: [Base::Log]: 100%s\n", L"Base(7): [ERROR]: [Base::Log]: 100%s\n",
                            L"Base(7): [UNKNOWN]: [Base::Log]: 100%s\n"));
    EXPECT_THAT(first.takeLines(), ElementsAre(L"0 Base Base::Log: handled"));
}

TEST_F(BaseLogger, KeepsItsHandlerAgainstOthers)
{
    EXPECT_EQ(probe->RegisterHandler(&first), 0u);
    EXPECT_EQ(probe->RegisterHandler(&first), 0u);
    EXPECT_EQ(probe->RegisterHandler(nullptr), 87u);
    EXPECT_EQ(probe->RegisterHandler(&second), 5023u);
    EXPECT_EQ(probe->UnregisterHandler(nullptr), 87u);
    EXPECT_EQ(probe->UnregisterHandler(&second), 5023u);
    probe->BaseLog(1, L"still here");

    const std::wstring notRegistered =
        Refusal(L"UnregisterHandler", 5023,
                L"Failed to Unregister Logging handler (requested handler " + second.address() +
                    L" != registered handler " + first.address() + L")");
    EXPECT_THAT(first.takeLines(), ElementsAre(Refusal(L"RegisterHandler", 87, L"Cannot Register (NULL) handler"),
                                               Refusal(L"RegisterHandler", 5023,
                                                       L"Registered Logging Handler " + first.address() +
                                                           L" cannot be replaced with " + second.address()),
                                               Refusal(L"UnregisterHandler", 87, L"Cannot Unregister (NULL) handler"),
                                               notRegistered, L"1 Base Base::Log: still here"));
    EXPECT_THAT(second.takeLines(), ElementsAre(notRegistered));
}

TEST_F(BaseLogger, TellsAHandlerThatUnregistersTwice)
{
    probe->RegisterHandler(&first);
    EXPECT_EQ(probe->UnregisterHandler(&first), 0u);
    EXPECT_EQ(probe->UnregisterHandler(&first), 5023u);
    EXPECT_THAT(first.takeLines(), ElementsAre(Refusal(L"UnregisterHandler", 5023,
                                                       L"Request to Unregister Logging handler " + first.address() +
                                                           L", but none are registered")));
    EXPECT_EQ(probe->RegisterHandler(&second), 0u);
}

TEST_F(BaseLogger, ReportsALineThatItHasNoMemoryFor)
{
    probe->RegisterHandler(&first);
    probe.failAllocation(1);
    probe->BaseLog(1, L"a text that needs the heap");
    EXPECT_THAT(first.takeLines(),
                ElementsAre(L"2 Base Base::Log: General memory-allocation failure in Faltrix logger."));
}

} // namespace
