// The response of the WinHTTP client. It differs from that of the WinINet client only in its transport.
#pragma once

#include "suite/http/QvHttpResponse.h"

class CQvHttpHResponse final : public CQvHttpResponse {
public:
    CQvHttpHResponse(std::unique_ptr<HttpExchange> exchange, CQvHttpRefCount* client)
        : CQvHttpResponse(std::move(exchange), client, kWinHttp)
    {}
};
