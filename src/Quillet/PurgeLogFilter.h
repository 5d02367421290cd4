// What a log line may show of the names and the text that the purge makes from one source text. It lives on the stack
// for less time than that text, and does no work until a line asks for it.
//
// Blanking the rebuilt text is not enough. The flat reader cuts a malformed source anywhere, so a part of the product
// key can come out as a name or as the value of another member. Of such a source, only what the flat reader also finds
// in its blanked form is shown. A valid source can hide the name itself: the text is written with each name cut at its
// first NUL, so "\u0000product_key" comes out as "". Such a member's value is not shown either.
#pragma once

#include "DataGatherer/FlatMap.h"
#include "framework/json/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace Quillet {

class PurgeLogFilter {
public:
    explicit PurgeLogFilter(const std::wstring& source) noexcept : source_(source) {}

    std::wstring name(const std::wstring& name);
    std::wstring text(const std::wstring& purged);

private:
    // Null when no product key can have been cut up.
    const FlatMap* harmlessMembers();
    // The names, as they are kept, of the members of a valid source that are product keys only before the cut.
    void findHiddenNames(const Quenra::Json::Document& document);

    const std::wstring& source_;
    bool examined_ = false;
    std::optional<FlatMap> harmlessMembers_;
    std::vector<std::wstring> hiddenNames_;
};

} // namespace Quillet
