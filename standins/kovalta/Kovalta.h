// The stand-in for the validation agent: how it gets onto a machine and is told what to answer. Link standin_kovalta.
//
// It finds nothing in a file that it has not been told about, which leaves that file to the allow-lists. Its calls ask
// ShouldFail under the names "kovalta::NotComDllGetInterface" and "QslValidationControl::Validate".
#pragma once

#include "foundation/trust/ValidationAgent.h"

#include <string>

namespace Standin {

// Where a 64-bit program sees the agent's install key.
inline constexpr wchar_t kAgentInstallKey[] = L"SOFTWARE\\Wow6432Node\\Velcor\\Ambrix";
inline constexpr wchar_t kAgentFolder[] = L"C:\\Program Files\\Velcor\\Ambrix";

// The verdicts are binary values of a subkey that is named after the request's flags, in decimal.
inline constexpr wchar_t kAgentVerdictsKey[] = L"SOFTWARE\\Velcor\\Standins\\Verdicts\\";

// A DLL of the product looks for the agent only once, before its first check.
void InstallKovalta(const std::wstring& platformVersion = L"15.7");

// What the agent answers when it is asked about the path with exactly these flags.
void SetAgentVerdict(const std::wstring& path, DWORD flags, ValidationAgent::Verdict verdict);

} // namespace Standin
