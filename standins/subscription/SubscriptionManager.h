// Installs the stand-in for the suite's subscription manager, QvSubMgr.dll, for as long as the object lives, and fills
// its database, which starts empty. One at a time; it may be changed while other threads use the server.
//
// Link standin_subscription, which also builds the DLL. The database is in the registry, so the server sees a change
// at once, in whichever process it runs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

namespace Standin {

// The calls that Faults::failEvery can fail. Each then returns E_FAIL.
namespace SubscriptionCall {
inline constexpr char kGetClassObject[] = "QvSubMgr::DllGetClassObject";
inline constexpr char kCreateInstance[] = "QvSubMgr::CreateInstance";
inline constexpr char kGetSubInfo[] = "IQvSubMgr::GetSubInfo";
// This one returns E_NOINTERFACE.
inline constexpr char kQuerySubInfo[] = "IQvSubInfo::QueryInterface";
inline constexpr char kGetProperty[] = "IQvSubInfo::GetProperty";
inline constexpr char kDaysToEvent[] = "IQvSubMgr6::DaysToEvent2x";
} // namespace SubscriptionCall

// What the server answers, with S_OK, for a product or a property that it does not have.
inline constexpr LONG kSubscriptionStatusNotFound = 7001;

// How the server behaves, apart from its products.
struct SubscriptionBehaviour {
    // Which of the suite's two factory interfaces its class object answers to.
    bool firstFactory = true;
    bool secondFactory = true;
    // The first entry of its class object's method table lies in the signed copy of the server, which is loaded for
    // it, and the creation method in this copy.
    bool lentFirstMethod = false;
    // A status comes as a string of digits, not as VT_I4.
    bool statusAsText = false;
    // What GetProperty returns along with a value.
    HRESULT propertyResult = S_OK;

    // The outputs of DaysToEvent2x. Its texts are "first" and "second", and each text of an event is "event".
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t kind = 0;
    BYTE flag1 = 0;
    int32_t value3 = 0;
    BYTE flag2 = 0;
    uint32_t eventCount = 2;
    LONG resultCode = 0;
};

// Puts a product on the machine's list of installed products, without a subscription.
void ListProduct(const std::wstring& code);

class SubscriptionManager {
public:
    enum class Signature { Signed, Unsigned };
    using Properties = std::map<std::wstring, std::wstring>;

    explicit SubscriptionManager(Signature signature = Signature::Signed);
    SubscriptionManager(const SubscriptionManager&) = delete;
    SubscriptionManager& operator=(const SubscriptionManager&) = delete;
    ~SubscriptionManager();

    // Lists the product as installed and gives it a subscription with exactly these properties.
    void addProduct(const std::wstring& code, const Properties& properties = {});
    // Takes it off the list and out of the database.
    void removeProduct(const std::wstring& code);

    void setProperty(const std::wstring& code, const std::wstring& name, const std::wstring& text);
    // A property whose value is not a string.
    void setNumberProperty(const std::wstring& code, const std::wstring& name, DWORD number);
    void removeProperty(const std::wstring& code, const std::wstring& name);

    void setBehaviour(const SubscriptionBehaviour& behaviour);

    // The objects of all stand-in COM servers in this process.
    long liveObjects() const;
};

} // namespace Standin
