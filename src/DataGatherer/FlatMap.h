// The members of a flat JSON object, such as an enrollment record: names and values, all of them text.
#pragma once

#include <string>
#include <unordered_map>

namespace Quillet {

using FlatMap = std::unordered_map<std::wstring, std::wstring>;

} // namespace Quillet
