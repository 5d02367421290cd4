// How the demo's output looks. It goes through the C library's stdout, as UTF-8. For the main thread only.
#pragma once

#include <string>
#include <vector>

namespace Demo {

using Row = std::vector<std::wstring>;

void PrintLine(const std::wstring& text = {});
void PrintStep(const wchar_t* actor, const std::wstring& action);

// A heading, and below it the rows in columns.
void PrintTable(const std::wstring& heading, const std::vector<Row>& rows);

// The members of a flat JSON object, two on a line, with long values cut and without the product key.
void PrintRecord(const std::wstring& heading, const std::wstring& json);

} // namespace Demo
