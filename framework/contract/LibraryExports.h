// The four undecorated exports of every library of the module host: the modules and the bus library alike.
#pragma once

#include <stdint.h>

#define LIBRARY_VERSION_NUMBER 2001000u
#define LIBRARY_VERSION_TEXT "2.1.0"

#ifdef __cplusplus
extern "C" {
#endif

// The library's function table, valid while it is loaded: ModuleFunctions of a module, MessageBusFunctions of the bus.
// `version` is the caller's LIBRARY_VERSION_NUMBER.
const void* CreateObject(uint32_t version);
void ReleaseObject(void);
const char* GetVersionStr(void);
uint32_t GetVersionNum(void);

typedef const void* (*CreateObjectFunction)(uint32_t version);
typedef void (*ReleaseObjectFunction)(void);
typedef const char* (*GetVersionStrFunction)(void);
typedef uint32_t (*GetVersionNumFunction)(void);

#ifdef __cplusplus
}
#endif
