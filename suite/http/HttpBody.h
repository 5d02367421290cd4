// Tells a whole body from one whose connection closed early, which both HTTP stacks report as a clean end. It runs on
// the thread that reads the response, and logs nothing.
#pragma once

#include "suite/http/IQvHttpResponse.h"

#include <cstdint>

// Whether the answer states a length of more than `bytesRead`. That of a compressed body says nothing about what is
// read, so it counts as not stated.
bool IsBodyCutShort(IQvHttpResponse& response, uint64_t bytesRead) noexcept;

// Whether the answer states a length and `bytesRead` reach it. Never for a compressed body, as above.
bool IsBodyWhole(IQvHttpResponse& response, uint64_t bytesRead) noexcept;
