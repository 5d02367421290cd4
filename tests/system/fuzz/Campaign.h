// Feeds one kind of input to a judge, and stops at the first that fails an expectation, crashes or hangs. That input
// is printed with the command that replays it. One at a time, on the test's thread.
//
//   BAD_INPUT_SCALE  multiplies the number of mutated inputs (default 1); 0 leaves one. A long run needs a
//                    larger WINE_TIMEOUT too.
//   BAD_INPUT_SEED   the seed of the first input (default 1); each further input has the next.
#pragma once

#include "tests/system/fuzz/Mutator.h"

#include <functional>
#include <set>

namespace Testing {

// Hands the input to the product, checks what comes of it, and names that outcome.
using Judge = std::function<std::string(const std::wstring& input)>;

struct Campaign {
    Corpus corpus;
    size_t count;
    // Each must come up, so that a change to the samples or the mutator cannot leave a path untried.
    std::set<std::string> outcomes;
    // However long the run.
    size_t most = SIZE_MAX;
};

// The samples as they are, then `count` mutations of them.
void RunMutations(const Campaign& campaign, const Judge& judge);

// A million nested brackets, a megabyte, lone surrogates, format specifiers and the like: each alone, and then in the
// place of each of the `values` within the sample.
void RunExtremes(const std::wstring& sample, const Texts& values, const Judge& judge);

} // namespace Testing
