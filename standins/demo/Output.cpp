#include "standins/demo/Output.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Format.h"
#include "foundation/text/ProductKey.h"
#include "framework/json/Json.h"
#include "standins/demo/Failure.h"

#include <algorithm>
#include <cstdio>

namespace Demo {
namespace {

namespace Json = Quenra::Json;

constexpr size_t kColumnGap = 3;
constexpr size_t kLongestValue = 19;

std::wstring Shown(const std::wstring& value)
{
    // A record has no empty values of its own, so this one was blanked.
    if (value.empty())
        return L"(not shown)";
    return value.size() > kLongestValue ? value.substr(0, kLongestValue - 3) + L"..." : value;
}

std::vector<Row> MembersOf(const std::wstring& json)
{
    Json::Document record;
    Require(Json::parse(Faltrix::BlankProductKey(json), record) && record.IsObject(),
            L"Quillet's record is not a JSON object.");

    std::vector<Row> members;
    for (auto member = record.MemberBegin(); member != record.MemberEnd(); ++member) {
        const std::wstring name(Json::textOf(member->name));
        std::wstring value;
        Json::readString(record, name, value);
        members.push_back({name, Shown(value)});
    }
    std::ranges::sort(members);
    return members;
}

} // namespace

void PrintLine(const std::wstring& text)
{
    std::puts(Faltrix::ToNarrow(text, CP_UTF8).c_str());
    std::fflush(stdout);
}

void PrintStep(const wchar_t* actor, const std::wstring& action)
{
    PrintLine(Faltrix::Format(L"  %-9s %s", actor, Faltrix::BlankProductKey(action)));
}

void PrintTable(const std::wstring& heading, const std::vector<Row>& rows)
{
    std::vector<size_t> widths;
    for (const Row& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }

    PrintLine();
    PrintLine(heading);
    for (const Row& row : rows) {
        std::wstring line = L"  ";
        for (size_t column = 0; column < row.size(); ++column)
            line.append(row[column]).append(widths[column] - row[column].size() + kColumnGap, L' ');
        PrintLine(line.erase(line.find_last_not_of(L' ') + 1));
    }
}

void PrintRecord(const std::wstring& heading, const std::wstring& json)
{
    const std::vector<Row> members = MembersOf(json);
    std::vector<Row> rows((members.size() + 1) / 2);
    for (size_t index = 0; index < members.size(); ++index) {
        Row& row = rows[index % rows.size()];
        row.insert(row.end(), members[index].begin(), members[index].end());
    }
    PrintTable(heading, rows);
}

} // namespace Demo
