// Makes a bad input out of good ones. The same seed gives the same input on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Testing {

using Texts = std::vector<std::wstring>;

struct Corpus {
    Texts samples;
    // Pieces that mean something in the format, which chance alone would rarely come up with.
    Texts tokens;
};

// One of the samples, with one to four things done to it.
std::wstring Mutate(const Corpus& corpus, uint32_t seed);

// The samples, with the tokens of JSON.
Corpus JsonCorpus(Texts samples);

// Files and replies go through the mutator with one byte in each unit.
std::wstring AsUnits(std::string_view bytes);
std::string AsBytes(std::wstring_view units);

std::wstring Repeated(std::wstring_view piece, size_t times);

} // namespace Testing
