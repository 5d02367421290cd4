#include "Quillet/PurgeLogFilter.h"

#include "DataGatherer/JSONUtilities.h"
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
    if (purged == source_)
        return BlankProductKey(purged);
    const FlatMap* const harmless = harmlessMembers();
    if (!harmless && hiddenNames_.empty())
        return BlankProductKey(purged);

    FlatMap members;
    ParseStringObject(purged, members);
    if (!harmless) {
        for (const std::wstring& name : hiddenNames_) {
            if (const auto member = members.find(name); member != members.end())
                member->second.clear();
        }
        return BlankProductKey(WriteFlatJson(members));
    }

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
        if (blanked != source_) {
            if (Quenra::Json::Document document; ReadStringObject(source_, document))
                findHiddenNames(document);
            else
                ParsePlaneJsonToMap(blanked, harmlessMembers_.emplace());
        }
        examined_ = true;
    }
    return harmlessMembers_ ? &*harmlessMembers_ : nullptr;
}

void PurgeLogFilter::findHiddenNames(const Quenra::Json::Document& document)
{
    namespace Json = Quenra::Json;
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        const std::wstring name(Json::textOf(member->name));
        const std::wstring text = L"{\"" + name + L"\":\"-\"}";
        if (name.find(L'\0') != name.npos && BlankProductKey(text) != text)
            hiddenNames_.push_back(KeptText(name));
    }
}

} // namespace Quillet
