#include "foundation/trust/TrustedLoading.h"

#include "foundation/trust/TrustValidator.h"
#include "foundation/win/Module.h"
#include "standins/common/Faults.h"
#include "standins/kovalta/Kovalta.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "tests/foundation/trust/LinkTurning.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/foundation/trust/Tampering.h"
#include "tests/support/CurrentDirectoryScope.h"
#include "tests/support/FolderLink.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ResourceUsage.h"

namespace {

using namespace Faltrix;
using namespace Standin;
using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::wstring> FunctionsThatLogged(const LogCapture& log)
{
    std::vector<std::wstring> functions;
    for (const LogEntry& entry : log.entries())
        functions.push_back(entry.function);
    return functions;
}

// The program's validator is made by whichever of these tests runs first, so all of them install the agent.
class TrustedLoading : public testing::Test {
protected:
    TrustedLoading() { InstallKovalta(L"15.7"); }

    // The code with which the load fails, or 0. The probe must have run in the one case and not in the other.
    static DWORD Load(const std::wstring& path)
    {
        SetEnvironmentVariableW(L"PROBE_RAN", nullptr);
        const UniqueModule library = LoadTrustedLibrary(path.c_str(), 0);
        const DWORD result = library ? ERROR_SUCCESS : GetLastError();
        EXPECT_EQ(GetEnvironmentVariableW(L"PROBE_RAN", nullptr, 0) != 0, static_cast<bool>(library)) << path;
        return result;
    }

    const TempFolder folder_;
};

TEST_F(TrustedLoading, LoadsTheDllsOfListedSigners)
{
    for (const std::wstring& path :
         {SignedProbe(), Sample(L"former-signer.dll"), Sample(L"stamped.dll"), Sample(L"cross-signed.dll")})
        EXPECT_EQ(Load(path), ERROR_SUCCESS) << path;
}

TEST_F(TrustedLoading, RunsNoCodeOfAnyOtherFile)
{
    WriteFileBytes(folder_ / L"empty.dll", "");
    for (const std::wstring& path :
         {UnsignedProbe(), WithChangedContent(SignedProbe(), folder_ / L"content.dll"),
          WithChangedSignature(SignedProbe(), folder_ / L"signature.dll"), Sample(L"stranger.dll"),
          Sample(L"unlisted-signer.dll"), Sample(L"expired-signer.dll"), Sample(L"stamped-expired.dll"),
          Sample(L"forged-cross-signed.dll"), Sample(L"grafted.dll"), folder_ / L"empty.dll", folder_ / L"missing.dll",
          folder_.path()}) {
        EXPECT_EQ(ValidateTrustedFile(path.c_str()), ERROR_ACCESS_DENIED) << path;
        EXPECT_EQ(Load(path), ERROR_ACCESS_DENIED) << path;
    }
}

// A caller learns no more than ERROR_ACCESS_DENIED, so each refusal logs one line that names the file and the test.
TEST_F(TrustedLoading, LogsWhichTestRefusedAFile)
{
    const std::wstring noSignature = L"it has no signature that can be read";
    const std::wstring otherContent = L"its signer's key did not sign this signature's content";
    const std::wstring noListedRoot = L"its signer's chain ends in no root on the signer lists";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {UnsignedProbe(), noSignature},
        {WithChangedContent(SignedProbe(), folder_ / L"content.dll"), L"the file has changed since it was signed"},
        {WithChangedSignature(SignedProbe(), folder_ / L"signature.dll"), otherContent},
        {Sample(L"grafted.dll"), otherContent},
        {Sample(L"stranger.dll"), L"its signer's name is not on the signer lists"},
        {Sample(L"unlisted-signer.dll"), noListedRoot},
        {Sample(L"forged-cross-signed.dll"), noListedRoot},
        {Sample(L"expired-signer.dll"), L"its signer's certificate chain is not trusted for code signing"},
    };
    for (const auto& [path, reason] : cases) {
        const LogCapture log;
        EXPECT_EQ(ValidateTrustedFile(path.c_str()), ERROR_ACCESS_DENIED) << path;
        EXPECT_THAT(log.texts(), ElementsAre(L"Refused " + path + L": " + reason +
                                             L". Validation agent: status 0x0, findings 0x0."));
        EXPECT_THAT(FunctionsThatLogged(log), ElementsAre(L"Faltrix::ValidateTrustedFile"));
    }

    const LogCapture log;
    const std::wstring missing = folder_ / L"missing.dll";
    SetAgentVerdict(UnsignedProbe(), 0x200, {2, 4});
    EXPECT_EQ(Load(missing), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Load(UnsignedProbe()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Load(SignedProbe()), ERROR_SUCCESS);
    EXPECT_THAT(log.texts(), ElementsAre(L"Refused " + missing + L": it cannot be opened for its check. Error code 2.",
                                         L"Refused " + UnsignedProbe() + L": " + noSignature +
                                             L". Validation agent: status 0x2, findings 0x4."));
    EXPECT_THAT(FunctionsThatLogged(log), ElementsAre(L"Faltrix::LoadTrustedLibrary", L"Faltrix::LoadTrustedLibrary"));
}

TEST_F(TrustedLoading, NeedsAPath)
{
    EXPECT_EQ(ValidateTrustedFile(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ValidateTrustedFile(L""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Load(L""), ERROR_INVALID_PARAMETER);
}

TEST_F(TrustedLoading, LoadsTheVeryFileThatWasChecked)
{
    const std::string good = ReadFileBytes(SignedProbe());
    const std::string bad = ReadFileBytes(UnsignedProbe());
    WriteFileBytes(folder_ / L"bare", good);
    WriteFileBytes(folder_ / L"bare.dll", bad);
    WriteFileBytes(folder_ / L"twin.dll", good);
    WriteFileBytes(L"C:\\Host\\twin.dll", bad);
    const CurrentDirectoryScope current(folder_.path());

    for (const wchar_t* name : {L"bare", L"twin.dll"}) {
        const UniqueModule library = LoadTrustedLibrary(name, 0);
        EXPECT_TRUE(ReadFileBytes(ModulePath(library.get())) == good) << name;
    }
}

TEST_F(TrustedLoading, HoldsTheFileSoThatNobodyCanChangeItUntilItIsLoaded)
{
    ValidateTrustedFile(SignedProbe().c_str());
    const HMODULE agent = GetModuleHandleW(ValidationAgent::kFileName);
    ASSERT_NE(agent, nullptr);
    const std::string good = ReadFileBytes(SignedProbe());

    for (const Tampering how : {Tampering::WriteOver, Tampering::RenameAway, Tampering::Delete}) {
        const std::wstring path = folder_ / (L"held" + std::to_wstring(static_cast<int>(how)) + L".dll");
        SCOPED_TRACE(path);
        WriteFileBytes(path, good);
        {
            // While the agent checks it on its own, and then in a load: while the agent checks it, and just before the
            // load itself.
            const Tamperer tamperer(path, how, agent);
            EXPECT_EQ(ValidateTrustedFile(path.c_str()), ERROR_SUCCESS);
            const UniqueModule library = LoadTrustedLibrary(path.c_str(), 0);
            ASSERT_TRUE(library);
            EXPECT_TRUE(ReadFileBytes(ModulePath(library.get())) == good);
            EXPECT_THAT(Tamperer::errors(),
                        ElementsAre(ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION));
        }

        // With nothing held, the same attempt works, and the file that it leaves is refused.
        const Tamperer tamperer(path, how);
        Tamperer::attempt();
        EXPECT_THAT(Tamperer::errors(), ElementsAre(ERROR_SUCCESS));
        EXPECT_EQ(Load(path), ERROR_ACCESS_DENIED);
    }
}

// Anyone may put a link on the path in a folder that he can write, and turn it to another folder while the file is
// being checked.
TEST_F(TrustedLoading, JudgesAndLoadsTheFileHeldWhereverALinkOnItsPathLeadsMeanwhile)
{
    ValidateTrustedFile(SignedProbe().c_str());
    const HMODULE agent = GetModuleHandleW(ValidationAgent::kFileName);
    ASSERT_NE(agent, nullptr);
    const std::string good = ReadFileBytes(SignedProbe());
    InstallFile(SignedProbe(), folder_ / L"good");
    InstallFile(UnsignedProbe(), folder_ / L"evil");
    const FolderLink link(folder_.path(), L"current", L"good");
    const std::wstring path = link / L"Probe.dll";
    const auto turnTo = [&](const wchar_t* target) { return [&link, target] { link.turnTo(target); }; };

    {
        // The agent vouches for the signed file.
        const LinkTurner turner({}, agent, good);
        EXPECT_TRUE(LoadTrustedLibrary(path.c_str(), 0));
        EXPECT_THAT(LinkTurner::loaded(), ElementsAre(good));
    }
    {
        // Turned to the unsigned file once the signed one has passed the check of its signer.
        const LinkTurner turner({.afterTrustCheck = turnTo(L"evil")});
        EXPECT_TRUE(LoadTrustedLibrary(path.c_str(), 0));
        EXPECT_THAT(LinkTurner::loaded(), ElementsAre(good));
    }
    {
        // Leading to the unsigned file when it is opened, and to the signed one only while the agent looks.
        const LinkTurner turner({.whileAgentLooks = turnTo(L"good"), .afterAgentLooked = turnTo(L"evil")}, agent, good);
        EXPECT_EQ(ValidateTrustedFile(path.c_str()), ERROR_ACCESS_DENIED);
        EXPECT_EQ(Load(path), ERROR_ACCESS_DENIED);
        EXPECT_THAT(LinkTurner::loaded(), IsEmpty());
    }
}

TEST_F(TrustedLoading, TakesTheAgentsWordAndReportsAFailedLoad)
{
    const std::wstring text = folder_ / L"text.dll";
    WriteFileBytes(text, "not a DLL");
    SetAgentVerdict(UnsignedProbe(), 0x200, {2, 8});
    SetAgentVerdict(text, 0x200, {2, 8});
    EXPECT_EQ(Load(UnsignedProbe()), ERROR_SUCCESS);
    EXPECT_EQ(Load(text), ERROR_BAD_EXE_FORMAT);
}

TEST_F(TrustedLoading, LeaksNothing)
{
    // Wine's own WinVerifyTrust leaks on a stamped file, so the stamped one here is refused before that call.
    const std::wstring paths[] = {SignedProbe(), Sample(L"stamped-expired.dll"), Sample(L"stranger.dll"),
                                  Sample(L"unlisted-signer.dll")};
    const auto usageAfterChecks = [&] {
        for (const std::wstring& path : paths)
            ValidateTrustedFile(path.c_str());
        return std::pair(HeapBytesInUse(), OpenHandleCount());
    };
    usageAfterChecks();
    const auto before = usageAfterChecks();
    EXPECT_EQ(usageAfterChecks(), before);
}

TEST(TrustValidator, AsksAndListensInTheSchemeOfThePlatformVersion)
{
    struct Scheme {
        DWORD flags;
        DWORD finding;
    };
    constexpr Scheme kOld{0x4, 1};
    constexpr Scheme kNew{0x200, 8};
    const std::pair<const wchar_t*, Scheme> cases[] = {{L"15.4", kOld}, {L"15.5", kNew},     {L"16.0", kOld},
                                                       {L"14.9", kOld}, {L"16.4.1.2", kNew}, {L"new", kOld}};
    for (const auto& [version, scheme] : cases) {
        InstallKovalta(version);
        const TrustValidator validator;
        const auto accepts = [&](DWORD status, DWORD findings) {
            SetAgentVerdict(version, scheme.flags, {status, findings});
            return validator.AgentAccepts(version);
        };
        EXPECT_TRUE(accepts(2, scheme.finding)) << version;
        EXPECT_TRUE(accepts(~0u, ~0u)) << version;
        EXPECT_FALSE(accepts(2, ~scheme.finding)) << version;
        EXPECT_FALSE(accepts(~2u, scheme.finding)) << version;
    }
}

TEST(TrustValidator, RefusesWithoutAWorkingSignedAgent)
{
    const TempFolder folder;
    const auto accepts = [] { return TrustValidator().AgentAccepts(L"a.dll"); };
    SetAgentVerdict(L"a.dll", 0x200, {2, 8});
    EXPECT_FALSE(accepts());

    InstallKovalta();
    ASSERT_TRUE(accepts());
    for (const char* call : {"kovalta::NotComDllGetInterface", "QslValidationControl::Validate"}) {
        Faults faults;
        faults.failEvery(call);
        EXPECT_FALSE(accepts()) << call;
    }

    InstallFile(StagedFile(L"unsigned\\kovalta.dll"), folder.path());
    SetText(kAgentInstallKey, L"szInstallDir64", folder.path());
    EXPECT_FALSE(accepts());
}

} // namespace
