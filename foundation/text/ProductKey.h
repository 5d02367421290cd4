// Keeps product keys out of logs. Every payload, record or reply goes through here before it is logged or printed.
#pragma once

#include <string>
#include <string_view>

namespace Faltrix {

// The text with the value of every product_key member written as an empty string.
//
// The text need not be valid JSON: payloads are logged above all when they are not. Where it is unclear how far a value
// reaches, too much is blanked rather than too little. JSON that is quoted inside a JSON string is covered as well.
std::wstring BlankProductKey(std::wstring_view text);

} // namespace Faltrix
