#include "standins/subscription/SubscriptionManager.h"

#include "standins/common/Faults.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "standins/subscription/Database.h"
#include "suite/subdb/QvSubMgr.h"

namespace Standin {
namespace {

using namespace SubscriptionDatabase;

std::wstring ListKeyOf(const std::wstring& code)
{
    return L"SOFTWARE\\Velcor\\KVX\\Settings\\ApplicationInfo\\" + code;
}

std::wstring DatabaseKeyOf(const std::wstring& code)
{
    return kProductsKey + (L'\\' + code);
}

} // namespace

void ListProduct(const std::wstring& code)
{
    CreateKey(ListKeyOf(code));
}

SubscriptionManager::SubscriptionManager(Signature signature)
{
    DeleteKey(kRootKey);
    RegisterComServer(CLSID_QvSubMgr,
                      StagedFile(signature == Signature::Signed ? L"QvSubMgr.dll" : L"unsigned\\QvSubMgr.dll"));
}

SubscriptionManager::~SubscriptionManager()
{
    UnregisterComServer(CLSID_QvSubMgr);
    DeleteKey(kRootKey);
}

void SubscriptionManager::addProduct(const std::wstring& code, const Properties& properties)
{
    DeleteKey(DatabaseKeyOf(code));
    CreateKey(DatabaseKeyOf(code));
    for (const auto& [name, text] : properties)
        setProperty(code, name, text);
    ListProduct(code);
}

void SubscriptionManager::removeProduct(const std::wstring& code)
{
    DeleteKey(ListKeyOf(code));
    DeleteKey(DatabaseKeyOf(code));
}

void SubscriptionManager::setProperty(const std::wstring& code, const std::wstring& name, const std::wstring& text)
{
    SetText(DatabaseKeyOf(code), name, text);
}

void SubscriptionManager::setNumberProperty(const std::wstring& code, const std::wstring& name, DWORD number)
{
    SetNumber(DatabaseKeyOf(code), name, number);
}

void SubscriptionManager::removeProperty(const std::wstring& code, const std::wstring& name)
{
    DeleteValue(DatabaseKeyOf(code), name);
}

void SubscriptionManager::setBehaviour(const SubscriptionBehaviour& behaviour)
{
    SetValue(kRootKey, kBehaviourValue, {REG_BINARY, {reinterpret_cast<const char*>(&behaviour), sizeof(behaviour)}});
}

long SubscriptionManager::liveObjects() const
{
    return LiveComObjects();
}

} // namespace Standin
