// What the steps of a culture change hand to one another. A value that is not known is empty.
#pragma once

#include <string>

namespace Quenra {

struct CultureRecord {
    std::wstring culture;
    std::wstring lcid;
    std::wstring domain;
    std::wstring lang;
    std::wstring sku;
};

// A value of the record, with the name that it has in some other place.
struct CultureField {
    const wchar_t* name;
    std::wstring CultureRecord::*value;
};

} // namespace Quenra
