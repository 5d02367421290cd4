#include "foundation/trust/SignerAllowList.h"

#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/trust/ListCabinet.h"

namespace Faltrix {
namespace {

// Another thread's failed reload can take the lists away at any moment, hence the tests for null after a good load.
bool MatchListsInForce(const std::wstring& path, const SignerLists& builtIn, TrustedSignerList& listFile)
{
    if (const auto cached = listFile.Lists()) {
        if (MatchFileSigner(path, *cached))
            return true;
        const auto reloaded = IsNewListAnnounced() && listFile.Reload() ? listFile.Lists() : nullptr;
        return reloaded && MatchFileSigner(path, *reloaded);
    }

    if (MatchFileSigner(path, builtIn))
        return true;
    const auto loaded = listFile.EnsureLoaded() ? listFile.Lists() : nullptr;
    return loaded && builtIn.version < loaded->version && MatchFileSigner(path, *loaded);
}

} // namespace

bool CheckSignerAllowList(const std::wstring& path, const SignerLists& builtIn, TrustedSignerList& listFile)
{
    if (MatchListsInForce(path, builtIn, listFile))
        return true;
    return EqualsIgnoreCase(ExtensionOf(path), L".cab") && ExtractListFromCabinet(path, listFile) &&
           MatchListsInForce(path, builtIn, listFile);
}

} // namespace Faltrix
