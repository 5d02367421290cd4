// Flat JSON, the form in which the enrollment module moves its data: an object whose members are all strings. Nothing
// here keeps state, so any thread may call it. The readers add to `out`, and the later of two equal names wins.
#pragma once

#include "DataGatherer/FlatMap.h"
#include "framework/json/Json.h"

#include <string>
#include <string_view>

namespace Quillet {

// Not a JSON parser: it cuts the text at commas and colons, drops every quotation mark and trims what is left. That
// takes numbers and sloppy text in its stride, but a value ends at its first comma or colon and nothing is unescaped.
// False when the text holds no member.
bool ParsePlaneJsonToMap(const std::wstring& json, FlatMap& out);

// A name or a value of a valid object as the readers keep it: up to its first NUL, and trimmed.
std::wstring KeptText(std::wstring_view text);

// Whether the text is a valid JSON object of one or more strings, which is then in `document` as it stands.
bool ReadStringObject(const std::wstring& json, Quenra::Json::Document& document);

// Reads a valid JSON object of one or more strings, with its names and values trimmed but otherwise whole. False, with
// `out` untouched, for any other text.
bool ParseStringObject(const std::wstring& json, FlatMap& out);

// ParseStringObject, and ParsePlaneJsonToMap for a text that it refuses: a valid object keeps a value such as "10:30"
// whole, which the cutting reader would corrupt, and any other text reads as before.
bool ReadFlatJson(const std::wstring& json, FlatMap& out);

// Compact text, in no particular order. A name or a value ends at its first NUL.
std::wstring WriteFlatJson(const FlatMap& data);

// The length of WriteFlatJson's text, found without writing it.
size_t FlatJsonLength(const FlatMap& data);

// WriteFlatJson, with the result in the log.
std::wstring BuildPlaneJson(const FlatMap& data);

} // namespace Quillet
