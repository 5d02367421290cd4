#include "foundation/trust/SignerAllowList.h"

#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/trust/ListCabinet.h"

namespace Faltrix {
namespace {

SignerRefusal UnlessLockedOut(const TrustedSignerList& listFile, SignerRefusal refusal)
{
    return listFile.WasLockedOut() ? SignerRefusal::ListLocked : refusal;
}

// Another thread's failed reload can take the lists away at any moment, hence the tests for null after a good load.
SignerRefusal JudgeByListsInForce(const LibraryFile& file, const SignerLists& builtIn, TrustedSignerList& listFile)
{
    if (const auto cached = listFile.Lists()) {
        const SignerRefusal refusal = JudgeFileSigner(file, *cached);
        if (refusal == SignerRefusal::None || !IsNewListAnnounced())
            return refusal;
        if (!listFile.Reload())
            return UnlessLockedOut(listFile, refusal);
        const auto reloaded = listFile.Lists();
        return reloaded ? JudgeFileSigner(file, *reloaded) : refusal;
    }

    const SignerRefusal refusal = JudgeFileSigner(file, builtIn);
    if (refusal == SignerRefusal::None)
        return refusal;
    if (!listFile.EnsureLoaded())
        return UnlessLockedOut(listFile, refusal);
    const auto loaded = listFile.Lists();
    return loaded && builtIn.version < loaded->version ? JudgeFileSigner(file, *loaded) : refusal;
}

} // namespace

bool CheckSignerAllowList(const LibraryFile& file, const SignerLists& builtIn, TrustedSignerList& listFile,
                          SignerRefusal* why)
{
    SignerRefusal refusal = JudgeByListsInForce(file, builtIn, listFile);
    // The list is taken out of the cabinet that is held, not out of whatever the path leads to by now.
    if (refusal != SignerRefusal::None && EqualsIgnoreCase(ExtensionOf(file.Path()), L".cab") &&
        ExtractListFromCabinet(file, listFile))
        refusal = JudgeByListsInForce(file, builtIn, listFile);
    if (why)
        *why = refusal;
    return refusal == SignerRefusal::None;
}

} // namespace Faltrix
