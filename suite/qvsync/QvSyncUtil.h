// Leaves copies of what the suite exchanges with its services in the product's data folder, on machines whose
// "emitsyncdata" value asks for them. It keeps no state, so any thread may call it.
#pragma once

#include <string>

class CQvSyncUtil {
public:
    // Whether test data are wanted.
    static bool CanILog();

    // The full path of a test data file. False when none is wanted or the folder is unknown.
    static bool _LogForTesting(const std::wstring& text, const std::wstring& fileName, std::wstring& path);

    // Replaces the file with the text, one byte for each character, when test data are wanted. A failure is logged.
    static void WriteDataToFile(const std::wstring& text, const std::wstring& fileName);
};
