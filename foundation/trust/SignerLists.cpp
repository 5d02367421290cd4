/*
 * Builds the signer allow-lists either from the constants of the build settings or from the text
 * of a list file. A list file is split into lines, the lines are gathered under their section
 * headings, and the known sections then become a SignerLists; other sections are read and dropped.
 * Thumbprints from both sources pass through ParseThumbprint. No state is kept between calls.
 */
#include "foundation/trust/SignerLists.h"

#include "foundation/text/Text.h"

#include <BuildSettings.h>

#include <algorithm>
#include <map>

namespace Faltrix {
namespace {

using Sections = std::map<std::wstring, std::vector<std::wstring>>;

constexpr std::wstring_view kBlanks = L" \t";
constexpr std::wstring_view kSignatureBlock = L"// SIG //";

std::vector<std::wstring> LinesOf(std::string_view content)
{
    // Each byte becomes the character of the same value, so 0xE9 becomes U+00E9 and no UTF-8 is
    // decoded. Taking it as unsigned keeps bytes above 0x7F from turning negative.
    std::wstring text(content.size(), L'\0');
    std::ranges::transform(content, text.begin(), [](unsigned char byte) -> wchar_t { return byte; });

    std::vector<std::wstring> lines = SplitString(text, L'\n', true);
    for (std::wstring& line : lines) {
        if (line.ends_with(L'\r'))
            line.pop_back();
    }
    return lines;
}

bool IsComment(std::wstring_view line)
{
    return line.starts_with(L"/*") || line.starts_with(L"//") || line.starts_with(L"*/");
}

std::optional<Sections> ReadSections(std::string_view content)
{
    Sections sections;
    // Points into the map, whose elements stay in place when later sections are inserted. It is
    // null until the first heading, so lines before that are dropped.
    std::vector<std::wstring>* open = nullptr;
    for (const std::wstring& untrimmed : LinesOf(content)) {
        const std::wstring_view line = Trim(untrimmed, kBlanks);
        if (line.starts_with(kSignatureBlock))
            break;
        if (line.empty() || IsComment(line))
            continue;

        if (line.starts_with(L'[') && line.ends_with(L']')) {
            const std::wstring name(Trim(line.substr(1, line.size() - 2), kBlanks));
            if (name.empty())
                return std::nullopt;
            // A heading that comes twice continues its section.
            open = &sections[name];
        } else if (open) {
            open->emplace_back(line);
        }
    }
    return sections;
}

} // namespace

SignerLists BuiltInSignerLists()
{
    using namespace BuildSettings;
    static_assert(!kSignerOrganisations.empty() && !kRootThumbprints.empty(), "An empty list accepts every signer.");

    SignerLists lists;
    lists.version = kBuiltInListVersion;
    lists.organisations.assign(kSignerOrganisations.begin(), kSignerOrganisations.end());
    lists.refusedSerials.assign(kRefusedSerials.begin(), kRefusedSerials.end());
    for (const wchar_t* root : kRootThumbprints)
        lists.rootThumbprints.push_back(ParseThumbprint(root));
    return lists;
}

std::optional<SignerLists> ParseSignerLists(std::string_view content)
{
    std::optional<Sections> read = ReadSections(content);
    if (!read)
        return std::nullopt;
    Sections& sections = *read;

    const std::vector<std::wstring>& version = sections[L"VER"];
    // The first character can be indexed because ReadSections stores no empty line. A missing
    // section gives an empty vector, which the size test refuses.
    if (version.size() != 1 || version[0][0] < L'0' || version[0][0] > L'9')
        return std::nullopt;

    SignerLists lists;
    lists.version = LeadingNumber(version[0]);
    lists.organisations = std::move(sections[L"ORG"]);
    lists.refusedSerials = std::move(sections[L"SER"]);
    // An unreadable thumbprint is pushed as an empty optional. Skipping it could leave the list
    // empty, which would lift the restriction.
    for (const std::wstring& root : sections[L"SHA"])
        lists.rootThumbprints.push_back(ParseThumbprint(root));
    return lists;
}

std::optional<Thumbprint> ParseThumbprint(std::wstring_view text) noexcept
{
    Thumbprint thumbprint;
    if (text.size() != 2 * thumbprint.size())
        return std::nullopt;

    for (size_t index = 0; index < thumbprint.size(); ++index) {
        // The pair "7x" gives 0x07, while "x7" refuses the whole text.
        const int first = HexDigitValue(text[2 * index]);
        const int second = HexDigitValue(text[2 * index + 1]);
        if (first < 0)
            return std::nullopt;
        // Each pair is read as a number of its own, which ends at the first character that is no digit.
        thumbprint[index] = static_cast<BYTE>(second < 0 ? first : first * 16 + second);
    }
    return thumbprint;
}

} // namespace Faltrix
