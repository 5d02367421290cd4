#include "tests/system/fuzz/ModuleInputTest.h"

#include "foundation/sysinfo/FileSystem.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Path.h"
#include "foundation/win/Module.h"
#include "standins/machine/FileLog.h"
#include "standins/machine/Machine.h"

namespace Testing {
namespace {

constexpr wchar_t kKeyMark = L'`';

// Whether the text ends inside the value of a product_key member: its name and colon are whole, and since then the
// value has either met nothing that could end it or stayed inside its quotation marks.
bool EndsInKeyValue(std::wstring_view text)
{
    constexpr std::wstring_view kName = L"product_key";
    const size_t name = text.rfind(kName);
    if (name == text.npos)
        return false;
    text.remove_prefix(name + kName.size());
    if (!text.starts_with(L"\":") && !text.starts_with(L"\\\":"))
        return false;

    const std::wstring_view value = text.substr(text.find(L':') + 1);
    return value.find_first_of(L",}]") == value.npos || (value[0] == L'"' && value.find(L'"', 1) == value.npos);
}

bool HasKeyOnlyAsValue(std::wstring_view input)
{
    for (size_t at = 0; (at = input.find(kKeyMark, at)) != input.npos; ++at) {
        if (!EndsInKeyValue(input.substr(0, at)))
            return false;
    }
    return true;
}

} // namespace

ModuleInputTest::ModuleInputTest(const std::wstring& name)
    : library_(Standin::BuiltFile(L"bin\\" + name + L".dll")), module_(library_, name)
{
    Standin::EnableFileLog();
    const std::wstring program(Faltrix::BaseNameOf(Faltrix::ModulePath(nullptr)));
    logFile_ = Standin::FileLogFolder() + L'\\' + name + L'\\' + program + L'\\' + program + L"000.log";
}

void ModuleInputTest::SetUp()
{
    ASSERT_EQ(module_.launch(), MODULE_STATUS_SUCCESS);
    ASSERT_TRUE(host_.waitUntilIdle());
    host_.clearPublished();
    ASSERT_NE(takeLines(), L"");
}

void ModuleInputTest::TearDown()
{
    EXPECT_EQ(module_.shutDown(), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(subscriptions.liveObjects(), 0);
}

ModuleInputTest::Handled ModuleInputTest::deliver(const wchar_t* message, const std::wstring& payload,
                                                  const std::wstring& input)
{
    Handled handled{host_.deliver(message, payload), {}, takeLines()};
    for (const Standin::BusMessage& sent : host_.published())
        handled.published.push_back(sent.name + L' ' + sent.payload);
    host_.clearPublished();

    if (const size_t mark = handled.lines.find(kKeyMark); mark != std::wstring::npos && HasKeyOnlyAsValue(input)) {
        const size_t line = handled.lines.rfind(L'\n', mark) + 1;
        ADD_FAILURE() << "A line shows the product key: " << handled.lines.substr(line, mark - line + 20);
    }
    return handled;
}

// Both files start afresh, so that a long run does not read them again and again.
std::wstring ModuleInputTest::takeLines()
{
    std::wstring lines;
    if (Faltrix::FileExists(logFile_.c_str())) {
        lines = Standin::ReadLogFile(logFile_);
        DeleteFileW(logFile_.c_str());
    }
    const Texts printed = console_->takeLines();
    for (const std::wstring& line : printed)
        lines += line + L'\n';
    if (!printed.empty())
        console_.emplace();
    return lines;
}

Judge ModuleInputTest::FollowedBy(const std::wstring& good, const std::string& goodOutcome, const Judge& judge,
                                  const std::function<void()>& prepare)
{
    return [=](const std::wstring& input) {
        prepare();
        const std::string outcome = judge(input);
        SCOPED_TRACE("The good input that follows");
        EXPECT_EQ(judge(good), goodOutcome);
        return outcome;
    };
}

std::wstring ModuleInputTest::AsStored(const std::wstring& text)
{
    return Faltrix::ToWide(Faltrix::ToNarrow(text, CP_ACP), CP_ACP);
}

std::wstring ModuleInputTest::AsLogged(const std::wstring& text)
{
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring logged;
    for (const wchar_t unit : text) {
        if (unit == L'\r')
            logged += L"\\r";
        else if (unit == L'\n')
            logged += L"\\n";
        else if ((unit < 0x20 && unit != L'\t') || (unit >= 0x7F && unit < 0xA0))
            logged += {L'\\', L'x', kDigits[unit >> 4], kDigits[unit & 0xF]};
        else
            logged += unit;
    }
    return logged;
}

} // namespace Testing
