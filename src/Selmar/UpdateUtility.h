// Starts the suite's update utility, which switches the installed language. Any thread may call.
#pragma once

#include <string>

namespace Quenra {

// Does not wait for the utility. A failure is only printed.
void launchUpdateUtility(const std::wstring& culture);

} // namespace Quenra
