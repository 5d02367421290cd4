#include "suite/http/winhttp/CookieConf.h"

#include "foundation/sysinfo/OSVersion.h"
#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/win/Module.h"
#include "suite/http/HttpTransport.h"

#include <lmcons.h>

#include <array>

using namespace Faltrix;

namespace {

constexpr const wchar_t* kLogSource = kWinHttpLogSource;

bool IsRunningAsSystem() noexcept
{
    struct {
        TOKEN_USER user;
        BYTE sid[SECURITY_MAX_SID_SIZE];
    } information;
    DWORD bytes = 0;
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()) ||
        !GetTokenInformation(token.get(), TokenUser, &information, sizeof information, &bytes))
        return false;

    std::array<wchar_t, UNLEN + 1> name{};
    std::array<wchar_t, MAX_PATH> domain{};
    DWORD nameLength = name.size();
    DWORD domainLength = domain.size();
    SID_NAME_USE use;
    return LookupAccountSidW(nullptr, information.user.User.Sid, name.data(), &nameLength, domain.data(), &domainLength,
                             &use) &&
           EqualsIgnoreCase(UpToNul(name), L"SYSTEM");
}

} // namespace

void cookieConf::Init()
{
    windows8OrLater = GetOSVersionCode() > kOSWindows7;
    runningAsSystem = IsRunningAsSystem();
    executableName = ToLowerAscii(FileNameOf(ModulePath(nullptr)));
    hive = HiveFor(executableName);
    LOG(LOG_NORMAL, L"cookieConf::Init", L"selected hive %s", hive);
}

std::wstring cookieConf::HiveFor(const std::wstring& executableName)
{
    return L"Software\\Velcor\\KVX\\" +
           (executableName == L"roruvova.exe" ? L"Update\\CookieHive" : L"CookieHive\\" + executableName);
}
