// A library with the host's four exports and nothing behind them.
#include "framework/contract/LibraryExports.h"

const void* CreateObject(uint32_t version)
{
    return version == 7 ? "the table" : nullptr;
}

void ReleaseObject() {}

const char* GetVersionStr()
{
    return "sample";
}

uint32_t GetVersionNum()
{
    return 42;
}
