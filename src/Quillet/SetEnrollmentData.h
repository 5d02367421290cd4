// Hands an enrollment record to the client services platform. It keeps no state; the calling thread must be in a COM
// apartment.
#pragma once

#include <string>

namespace Quillet {

class SetEnrollmentData {
public:
    static constexpr int kNotStored = 100;

    // Sends the text without its empty members. 0 when the platform stored it, else kNotStored.
    static int Execute(const std::wstring& json);

    // Rebuilds the text without its empty members. A text whose length that would not change keeps its own spelling.
    static void purgeEmptyValuesFromJson(std::wstring& json);
};

} // namespace Quillet
