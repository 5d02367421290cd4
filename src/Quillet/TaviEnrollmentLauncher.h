// Turns record keys, or a ready-made text, into a record that the platform has stored. Each call runs wholly on the
// calling thread, in a COM apartment of its own, and shares nothing with another.
#pragma once

#include <string>
#include <vector>

namespace Quillet::ContextRetrievalUtilities {

inline constexpr int kNoApartment = 600;

// The keys of a full record.
std::vector<std::wstring> GetAllContextKeys();

// The record keys that depend on these subscription properties, in the same order. Other names are dropped.
std::vector<std::wstring> ToContextKeys(const std::vector<std::wstring>& names);

// Both give 0, kNoApartment or the code of the step that failed.
int GatherAndSendContextData(const std::vector<std::wstring>& keys);
int SendContextData(const std::wstring& json);

} // namespace Quillet::ContextRetrievalUtilities
