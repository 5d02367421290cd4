// A regular expression over message names, in the ECMAScript grammar and case-sensitive. Names come from outside, so
// matching one is bounded in stack and time. Any thread may match.
#pragma once

#include <regex>
#include <string>

namespace Quenra {

class NamePattern {
public:
    // A longer name matches no pattern.
    static constexpr size_t kLongestName = 1024;

    // Throws std::regex_error.
    explicit NamePattern(const std::wstring& pattern) : regex_(pattern, kOptions) {}

    bool matches(const std::wstring& name) const
    {
        return name.size() <= kLongestName && std::regex_match(name, regex_);
    }

private:
    // The library's usual matcher backtracks, with stack frames for each character times each alternative, so that the
    // length limit alone would not keep "(a|b|c|...)*" inside a thread's stack. __polynomial selects its other matcher.
    static constexpr auto kOptions =
        std::wregex::ECMAScript | std::wregex::nosubs | std::wregex::optimize | std::regex_constants::__polynomial;

    std::wregex regex_;
};

} // namespace Quenra
