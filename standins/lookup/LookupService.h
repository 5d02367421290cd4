// Controls the stand-in for the culture look-up service: lookup-service.py, which must have started this program (in
// CMake: LAUNCHER ${LOOKUP_SERVICE_LAUNCHER}, and USES standin_lookup).
//
// A request for /lookup/Culturesku with a wrong verification token gets 403. Any other request gets the next scripted
// reply; when there is none, a look-up gets the culture and every other path 404.
//
// One object at a time, used by one thread at a time. A failure throws std::runtime_error.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Standin {

class ControlChannel;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The service's ports, all on loopback.
enum class Listener {
    Secure,    // HTTPS with a certificate from the development root
    Untrusted, // HTTPS with a certificate from a root that nobody trusts
    Plain,     // HTTP
    Proxy,     // an HTTP proxy, which answers for the ports above and leads nowhere else
};

enum class Delivery {
    Plain,      // with a Content-Length
    Chunked,    // in several chunks
    Gzip,       // compressed, with a Content-Length
    UntilClose, // without a length: closing the connection ends the body
    ShortBody,  // the connection closes 100 bytes before the stated length
    Dropped,    // the connection breaks without a reply
    Raw,        // the body's bytes are all that is sent, then the connection closes
    Trickle,    // with a Content-Length, and the body one byte every 50 ms
};

struct HttpReply {
    int status = 200;
    HttpHeaders headers = {};
    // Nothing stands for the JSON text of the current culture.
    std::optional<std::string> body = {};
    Delivery delivery = Delivery::Plain;
    // The reply is not sent before release().
    bool held = false;

    static HttpReply Redirect(const std::string& location, int status = 302)
    {
        return {.status = status, .headers = {{"Location", location}}, .body = ""};
    }
};

struct SeenRequest {
    Listener listener;
    std::string method;
    // The path and the query, as they were sent.
    std::string target;
    HttpHeaders headers;
    std::string body;
    bool tokenValid;

    // The first header of that name, in any case.
    std::optional<std::string> header(std::string_view name) const;
};

struct LookupCulture {
    std::string code = "fr-FR";
    int lcid = 1036;
    std::string language = "fr";
    std::string domain = "fr.velcor.example";
    std::string sku = "SKU-FR-1";
    bool swap = true;
};

class LookupService {
public:
    // Starts the service afresh (no connections, script or requests; the default culture), with a new application key
    // and shared secret, and installs its settings.
    LookupService();
    // Releases what is held.
    ~LookupService();

    // Writes "BaseUrl", "AppKey" and "SharedSecret" as the suite's installer would.
    void installSettings(Listener listener = Listener::Secure) const;
    // Writes one of the two sealed settings.
    static void InstallSecret(const std::wstring& name, const std::wstring& text);

    // "https://localhost:<port>", or "http://..." for the last two listeners.
    static std::wstring BaseUrl(Listener listener = Listener::Secure);
    const std::wstring& appKey() const { return appKey_; }
    const std::wstring& sharedSecret() const { return sharedSecret_; }

    void setCulture(const LookupCulture& culture);
    // Queues the reply for the next `times` requests. One look-up that keeps failing makes up to six.
    void script(const HttpReply& reply, unsigned times = 1);
    // Gives the reply to every request that finds the queue empty, until clearScript().
    void scriptAlways(const HttpReply& reply);
    void clearScript();
    // Sends the replies that are being held.
    void release();

    // A request is listed before it is answered.
    std::vector<SeenRequest> requests();
    void clearRequests();
    // Whether `count` requests were listed within the time.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The handshakes completed on the secure port.
    unsigned tlsConnections();

private:
    std::unique_ptr<ControlChannel> channel_;
    std::wstring appKey_;
    std::wstring sharedSecret_;
};

} // namespace Standin
