// Reads, writes and deletes one registry value in one call, plain or scrambled. Nothing is kept between calls, so any
// thread may make them. Every function returns a Win32 code, ERROR_OUTOFMEMORY among them, and none of them logs.
//
// Names and text travel through the calling thread's ANSI code page, as the suite's other programs expect: what that
// code page cannot represent does not survive. A null or empty subkey is `root` itself, and a null or empty value name
// the key's default value. Sizes are always in bytes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

inline constexpr DWORD kSecureRegPlain = 0;
inline constexpr DWORD kSecureRegScrambled = 1;
// A write that creates the key lets everyone read it.
inline constexpr DWORD kSecureRegShareNewKey = 2;
// A write lets everyone read the key and all the keys below it.
inline constexpr DWORD kSecureRegShareTree = 4;

// Room for 259 characters and the NUL: the limit on most of the suite's text values.
inline constexpr DWORD kSecureRegTextBytes = MAX_PATH * sizeof(wchar_t);

// REG_SZ and REG_MULTI_SZ arrive as terminated UTF-16, any other type as the bytes that the narrow registry functions
// give. Null `data` asks for the size. With ERROR_MORE_DATA, `size` holds the bytes needed.
DWORD SecureRegReadValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD* type, void* data,
                         DWORD* size, DWORD flags) noexcept;

// Creates the subkey when it is missing. REG_SZ and REG_MULTI_SZ are written up to their terminators, whatever non-zero
// `size` says.
DWORD SecureRegWriteValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD type, const void* data,
                          DWORD size, DWORD flags) noexcept;

DWORD SecureRegDeleteValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName) noexcept;

// The typed reads leave their out argument alone when they fail. A value of another type than REG_SZ or REG_DWORD is
// ERROR_UNSUPPORTED_TYPE; a text that with its NUL takes more than `bufferBytes` is ERROR_MORE_DATA.
DWORD SecureRegReadText(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& text,
                        DWORD bufferBytes = kSecureRegTextBytes, DWORD flags = kSecureRegPlain) noexcept;
// For a text that has no limit of its own.
DWORD SecureRegReadLongText(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& text,
                            DWORD flags = kSecureRegPlain) noexcept;
DWORD SecureRegReadNumber(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD& number,
                          DWORD flags = kSecureRegPlain) noexcept;

DWORD SecureRegWriteText(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const std::wstring& text,
                         DWORD flags = kSecureRegPlain) noexcept;
// Whether the text would be stored as it is: the code page holds each of its characters, and none would be replaced.
bool SecureRegCanHoldText(std::wstring_view text);

// What a read into `bufferBytes` would give back of the text once it is written: the text itself, nothing because it
// does not fit with its NUL, or something else because the code page cannot hold it. A value that cannot be read back
// whole is one that nobody can compare, rewrite or take up again, so a caller that records it for later checks first.
enum class SecureRegTextFit { Whole, TooLong, OutsideCodePage };
SecureRegTextFit SecureRegFitOfText(std::wstring_view text, DWORD bufferBytes = kSecureRegTextBytes);

DWORD SecureRegWriteNumber(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD number,
                           DWORD flags = kSecureRegPlain) noexcept;
