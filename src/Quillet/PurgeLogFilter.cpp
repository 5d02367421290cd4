#include "Quillet/PurgeLogFilter.h"

#include "Quillet/JSONUtilities.h"
#include "foundation/text/ProductKey.h"

namespace Quillet {

using Faltrix::BlankProductKey;

std::wstring PurgeLogFilter::name(const std::wstring& name)
{
    const FlatMap* const harmless = harmlessMembers();
    return harmless && !harmless->contains(name) ? L"" : BlankProductKey(name);
}

std::wstring PurgeLogFilter::text(const std::wstring& purged)
{
    const FlatMap* const harmless = purged == source_ ? nullptr : harmlessMembers();
    if (!harmless)
        return BlankProductKey(purged);

    FlatMap members;
    ParseStringObject(purged, members);
    FlatMap shown;
    for (const auto& member : *harmless) {
        if (members.contains(member.first))
            shown.insert(member);
    }
    return BlankProductKey(WriteFlatJson(shown));
}

const FlatMap* PurgeLogFilter::harmlessMembers()
{
    if (!examined_) {
        const std::wstring blanked = BlankProductKey(source_);
        if (FlatMap whole; blanked != source_ && !ParseStringObject(source_, whole))
            ParsePlaneJsonToMap(blanked, harmlessMembers_.emplace());
        examined_ = true;
    }
    return harmlessMembers_ ? &*harmlessMembers_ : nullptr;
}

} // namespace Quillet
