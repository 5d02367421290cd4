// One built DLL in the stand-in host, with every log level on.
#pragma once

#include "standins/host/Host.h"
#include "standins/subscription/SubscriptionManager.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/system/fuzz/Campaign.h"
#include "tests/system/fuzz/ReferenceJson.h"

#include <gmock/gmock.h>

namespace Testing {

inline const std::wstring kSuiteKey = L"SOFTWARE\\Velcor\\KVX";
inline const std::wstring kQueryParamsKey = kSuiteKey + L"\\AppInfo\\Substitute\\QueryParams";
inline constexpr wchar_t kSubscriptionUpdated[] = L"Core.Subscription.SubscriptionUpdated";

// No line has a backtick of its own, so one in a line is a piece of this key, however that was cut up.
inline const std::wstring kPlantedKey = L"`K7`-`Q2`";
inline const std::wstring kPlantedMember = L"\"product_key\":\"" + kPlantedKey + L'"';

class ModuleInputTest : public testing::Test {
protected:
    struct Handled {
        MODULE_STATUS status;
        // Each as its name, a blank and its payload.
        Texts published;
        // The log and the console.
        std::wstring lines;
    };

    explicit ModuleInputTest(const std::wstring& name);
    void SetUp() override;
    void TearDown() override;

    // Fails the test when a line shows the planted key although `input`, from wherever the module gets it, has the key
    // only behind its member's name and colon.
    Handled deliver(const wchar_t* message, const std::wstring& payload, const std::wstring& input);
    Handled deliver(const wchar_t* message, const std::wstring& payload) { return deliver(message, payload, payload); }

    // A judge that sends the good input after each bad one, with nothing put right in between.
    static Judge FollowedBy(
        const std::wstring& good, const std::string& goodOutcome, const Judge& judge,
        const std::function<void()>& prepare = [] {});

    // The registry store keeps text in the ANSI code page.
    static std::wstring AsStored(const std::wstring& text);
    // A line of the log or the console shows an argument's control characters other than a tab as escapes.
    static std::wstring AsLogged(const std::wstring& text);

    HMODULE image() const { return library_.handle(); }

    Standin::SubscriptionManager subscriptions;

private:
    std::wstring takeLines();

    std::wstring logFile_;
    std::optional<ConsoleCapture> console_{std::in_place};
    Standin::Host host_;
    Standin::ModuleLibrary library_;
    Standin::HostedModule module_;
};

} // namespace Testing
