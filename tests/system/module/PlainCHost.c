// A host and a bus in plain C that know nothing but the contract headers.
#include "framework/contract/ModuleFunctions.h"

#include <wchar.h>

typedef struct Transcript {
    wchar_t* text;
    size_t capacity;
} Transcript;

static MODULE_STATUS Publish(MessageBusHandle bus, const MessageHeader* header, const wchar_t* name,
                             const wchar_t* sender, const wchar_t* payload)
{
    const Transcript* transcript = bus;
    const size_t used = wcslen(transcript->text);
    swprintf(transcript->text + used, transcript->capacity - used, L"%ls|%ls|%ls|%u;", name, sender, payload,
             header->totalSize);
    return MODULE_STATUS_SUCCESS;
}

static uint32_t Subscribe(MessageBusHandle bus, void* context, OnMessageFunction onMessage, const wchar_t* name)
{
    (void)bus, (void)context, (void)onMessage, (void)name;
    return 1;
}

static void Unsubscribe(MessageBusHandle bus, uint32_t id)
{
    (void)bus, (void)id;
}

static void ReleaseReplyHandler(MessageBusHandle bus, OnReplyFunction onReply)
{
    (void)bus, (void)onReply;
}

// Takes a module through its life and writes what it published to `text`. Gives 0 when every step succeeded.
MODULE_STATUS DriveFromPlainC(CreateObjectFunction createObject, wchar_t* text, size_t capacity)
{
    const MessageBusFunctions bus = {.publish = Publish,
                                     .subscribe = Subscribe,
                                     .subscribeFilter = Subscribe,
                                     .unsubscribe = Unsubscribe,
                                     .releaseReplyHandler = ReleaseReplyHandler};
    const ModuleFunctions* module = createObject(LIBRARY_VERSION_NUMBER);
    Transcript transcript = {text, capacity};
    ModuleHandle* handle = NULL;

    MODULE_STATUS status = module->NewModule(&handle, L"C");
    status |= module->InitializeModuleV2(handle, L"C", L"", 0, NULL, NULL, NULL, NULL, &transcript, &bus);
    status |= module->StartModule(handle);
    status |= module->DirectMessage(handle, NULL, L"Test.Any.X", L"", L"");
    status |= module->StopModule(handle);
    status |= module->UninitializeModule(handle);
    return status | module->DestroyModule(handle);
}
