// What a log line may show of the names and the text that the purge makes from one source text. It lives on the stack
// for less time than that text, and does no work until a line asks for it.
//
// Blanking the rebuilt text is not enough. The flat reader cuts a malformed source anywhere, so a part of the product
// key can come out as a name or as the value of another member. Of such a source, only what the flat reader also finds
// in its blanked form is shown.
#pragma once

#include "Quillet/FlatMap.h"

#include <optional>
#include <string>

namespace Quillet {

class PurgeLogFilter {
public:
    explicit PurgeLogFilter(const std::wstring& source) noexcept : source_(source) {}

    std::wstring name(const std::wstring& name);
    std::wstring text(const std::wstring& purged);

private:
    // Null when no product key can have been cut up.
    const FlatMap* harmlessMembers();

    const std::wstring& source_;
    bool examined_ = false;
    std::optional<FlatMap> harmlessMembers_;
};

} // namespace Quillet
