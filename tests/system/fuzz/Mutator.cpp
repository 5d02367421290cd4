#include "tests/system/fuzz/Mutator.h"

#include <algorithm>
#include <random>

namespace Testing {
namespace {

class Mutator {
public:
    Mutator(const Corpus& corpus, uint32_t seed) : corpus_(corpus), random_(seed), text_(anyOf(corpus.samples)) {}

    std::wstring run()
    {
        static constexpr void (Mutator::*kSteps[])(size_t) = {
            &Mutator::flipBit,       &Mutator::replaceUnit,   &Mutator::erase,       &Mutator::cutOff,
            &Mutator::splice,        &Mutator::insertToken,   &Mutator::insertToken, &Mutator::insertInValue,
            &Mutator::insertInValue, &Mutator::insertInValue, &Mutator::repeatToken, &Mutator::replaceWord,
            &Mutator::replaceWord,
        };
        for (size_t steps = below(2) ? 1 : 2 + below(3); steps > 0 && !text_.empty(); --steps) {
            const auto step = kSteps[below(std::size(kSteps))];
            (this->*step)(below(text_.size()));
        }
        return text_;
    }

private:
    // The standard's distributions differ from library to library.
    size_t below(size_t limit) { return random_() % limit; }
    const std::wstring& anyOf(const Texts& texts) { return texts[below(texts.size())]; }

    void flipBit(size_t at) { text_[at] ^= 1 << below(8); }
    void replaceUnit(size_t at) { text_[at] = static_cast<wchar_t>(below(below(2) ? 0x80 : 0x10000)); }
    void erase(size_t at) { text_.erase(at, 1 + below(below(2) ? 2 : 24)); }
    void cutOff(size_t at) { text_.resize(at); }
    void insertToken(size_t at) { text_.insert(at, anyOf(corpus_.tokens)); }

    void splice(size_t at)
    {
        const std::wstring& donor = anyOf(corpus_.samples);
        const size_t from = below(donor.size());
        text_.insert(at, donor, from, 1 + below(40));
    }

    void repeatToken(size_t at)
    {
        const std::wstring& token = anyOf(corpus_.tokens);
        text_.insert(at, Repeated(token, 2 + below(400)));
    }

    // These two tend to leave the syntax whole.
    void insertInValue(size_t at)
    {
        const size_t value = text_.find_first_not_of(L":=\\\"", text_.find_first_of(L":=", at));
        insertToken(value == text_.npos ? at : value + below(2));
    }

    void replaceWord(size_t at)
    {
        const wchar_t* const separators = below(2) ? L"\":,{}[]=\n" : L":,{}[]=\n";
        const size_t start = text_.find_last_of(separators, at) + 1;
        text_.replace(start, text_.find_first_of(separators, start) - start, anyOf(corpus_.tokens));
    }

    const Corpus& corpus_;
    std::mt19937 random_;
    std::wstring text_;
};

} // namespace

std::wstring Mutate(const Corpus& corpus, uint32_t seed)
{
    return Mutator(corpus, seed).run();
}

Corpus JsonCorpus(Texts samples)
{
    const Texts kinds[] = {
        {L"", L"{", L"}", L"[", L"]", L":", L",", L"\"", L"'", L"\\", L" ", L"\t", L"\r\n", L"/*"},
        {L"\"\"", L"\" \"", L"{}", L"[]", L"null", L"true", L"false", L"\"a\":\"\",", L"\"product_key\":"},
        {L"0", L"-1", L"200", L"200.0", L"2147483648", L"-2147483648", L"1e999", L"1e-2147483647"},
        {L"\\\"", L"\\\\", L"\\n", L"\\u0000", L"\\u0020", L"\\uD800", L"\\uDC00", L"\\uD83D\\uDE00"},
        {L"\xD800", L"\xDC00", L"\xFEFF", L"\xFFFF", L"\xA0", L"\x2003", L"%n%s", L"%", L"&|<>^*"},
    };
    Corpus corpus{std::move(samples), {}};
    for (const Texts& tokens : kinds)
        corpus.tokens.insert(corpus.tokens.end(), tokens.begin(), tokens.end());
    return corpus;
}

std::wstring AsUnits(std::string_view bytes)
{
    std::wstring units(bytes.size(), L'\0');
    std::ranges::transform(bytes, units.begin(), [](unsigned char byte) -> wchar_t { return byte; });
    return units;
}

std::string AsBytes(std::wstring_view units)
{
    return {units.begin(), units.end()};
}

std::wstring Repeated(std::wstring_view piece, size_t times)
{
    std::wstring text;
    while (times-- > 0)
        text += piece;
    return text;
}

} // namespace Testing
