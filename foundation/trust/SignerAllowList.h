// Decides which allow-lists a file is judged by: the built-in ones until the list file has been loaded, and from then
// on only that file's. Any thread may call it.
#pragma once

#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/TrustedSignerList.h"

#include <string>

namespace Faltrix {

// The list file is read only when the lists at hand refuse. A refused cabinet may bring a newer list file, which is
// then installed and gets the last word. `why`, when given, learns the test of the lists that had the last word.
bool CheckSignerAllowList(const LibraryFile& file, const SignerLists& builtIn, TrustedSignerList& listFile,
                          SignerRefusal* why = nullptr);

} // namespace Faltrix
