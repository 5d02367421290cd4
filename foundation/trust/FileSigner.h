// Judges a file by who signed it. Any thread may call these.
#pragma once

#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/SignerLists.h"

#include <string>

namespace Faltrix {

// Whether the file is unchanged since it was signed by a listed organisation, with a certificate that is not refused,
// was good for code signing at the time, and chains to a listed root. One such signer is enough.
bool MatchFileSigner(const LibraryFile& file, const SignerLists& lists);

// Whether the file is unchanged since it was signed with the one certificate that may sign trusted.js, and no other.
// The signature and the contents are read from one opening of the file.
bool CheckListFileSigner(const std::wstring& path);

} // namespace Faltrix
