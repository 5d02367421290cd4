// The two questions that we put to WinVerifyTrust. Neither shows a window or goes to the network. Any thread may ask.
#pragma once

#include <windows.h>

#include <string>

namespace Faltrix {

// Whether the file is still the one that was signed. Who signed it is left to the caller.
bool VerifyFileHash(const std::wstring& path) noexcept;

// The system's own verdict on the file and its signer, revocation aside: 0 or the reason for distrust.
LONG VerifyFileTrust(const std::wstring& path) noexcept;

} // namespace Faltrix
