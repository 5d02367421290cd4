// The form in which trace events carry a file's version.
#pragma once

#include <string>

namespace ETWLogging {

// "2, 1, 0, 12" gives "2.1.0.12". A text that does not begin with four numbers and commas stays as it is.
std::wstring DottedVersion(const std::wstring& version);

} // namespace ETWLogging
