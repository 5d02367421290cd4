// Which URLs belong to the suite and its maker. Any thread may ask.
#pragma once

// True for a custom protocol, and for https on a trusted domain or below it.
bool IsUrlTrusted(const wchar_t* url);

// True for "torv:" or "about:", in any case, with something after it.
bool IsCustomProtocolUrl(const wchar_t* url) noexcept;
