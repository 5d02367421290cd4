#include "suite/registry/QvRegistryPath.h"

#include "foundation/text/Text.h"

void QvRegistryPath::Set(std::wstring_view text)
{
    if (text.empty())
        return;

    std::wstring normalised;
    for (const std::wstring& name : Faltrix::SplitString(text, L'\\', true))
        normalised.append(name).push_back(L'\\');
    text_ = std::move(normalised);
}
