#include "foundation/trust/SignerAllowList.h"

#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/trust/ListCabinet.h"

namespace Faltrix {
namespace {

// Another thread's failed reload can take the lists away at any moment, hence the tests for null after a good load.
bool MatchListsInForce(const LibraryFile& file, const SignerLists& builtIn, TrustedSignerList& listFile)
{
    if (const auto cached = listFile.Lists()) {
        if (MatchFileSigner(file, *cached))
            return true;
        const auto reloaded = IsNewListAnnounced() && listFile.Reload() ? listFile.Lists() : nullptr;
        return reloaded && MatchFileSigner(file, *reloaded);
    }

    if (MatchFileSigner(file, builtIn))
        return true;
    const auto loaded = listFile.EnsureLoaded() ? listFile.Lists() : nullptr;
    return loaded && builtIn.version < loaded->version && MatchFileSigner(file, *loaded);
}

} // namespace

bool CheckSignerAllowList(const LibraryFile& file, const SignerLists& builtIn, TrustedSignerList& listFile)
{
    if (MatchListsInForce(file, builtIn, listFile))
        return true;
    // The list is taken out of the cabinet that is held, not out of whatever the path leads to by now.
    return EqualsIgnoreCase(ExtensionOf(file.Path()), L".cab") &&
           ExtractListFromCabinet(file.ResolvedPath(), listFile) && MatchListsInForce(file, builtIn, listFile);
}

} // namespace Faltrix
