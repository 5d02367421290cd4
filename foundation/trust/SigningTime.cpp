#include "foundation/trust/SigningTime.h"

#include "foundation/trust/EmbeddedSignature.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>

namespace Faltrix {
namespace {

constexpr std::string_view kCountersignature = szOID_RSA_counterSign;
constexpr std::string_view kTimeStampToken = "1.3.6.1.4.1.311.3.3.1";

// An encoded UTCTime is its tag, its length, YYMMDDHHMMSS and "Z".
constexpr std::string_view kUtcTimeHeader = "\x17\x0D";
constexpr size_t kUtcTimeSize = 15;
constexpr size_t kUtcTimeDigits = 12;
constexpr WORD kFirstYearOf1900s = 70;

const CRYPT_ATTRIBUTE* FindAttribute(const CRYPT_ATTRIBUTES& attributes, std::initializer_list<std::string_view> kinds)
{
    for (const CRYPT_ATTRIBUTE& attribute : std::span(attributes.rgAttr, attributes.cAttr)) {
        if (attribute.pszObjId && std::ranges::count(kinds, std::string_view(attribute.pszObjId)))
            return &attribute;
    }
    return nullptr;
}

std::optional<SignerInfo> DecodeStamper(const CRYPT_ATTRIBUTE& stamp)
{
    if (stamp.cValue == 0)
        return std::nullopt;

    const CRYPT_ATTR_BLOB& encoded = stamp.rgValue[0];
    if (stamp.pszObjId == kCountersignature)
        return SignerInfo::FromEncoded(encoded);

    const UniqueCryptMessage token(CryptMsgOpenToDecode(kSignatureEncoding, 0, 0, 0, nullptr, nullptr));
    if (!token || !CryptMsgUpdate(token.get(), encoded.pbData, encoded.cbData, TRUE))
        return std::nullopt;
    return SignerInfo::FromMessage(token.get(), 0);
}

std::optional<FILETIME> TimeFromDigits(std::string_view digits)
{
    if (digits.find_first_not_of("0123456789") != digits.npos)
        return std::nullopt;

    const auto pair = [&](size_t index) {
        return static_cast<WORD>((digits[2 * index] - '0') * 10 + (digits[2 * index + 1] - '0'));
    };
    const SYSTEMTIME parts{.wYear = static_cast<WORD>(pair(0) + (pair(0) < kFirstYearOf1900s ? 2000 : 1900)),
                           .wMonth = pair(1),
                           .wDayOfWeek = 0,
                           .wDay = pair(2),
                           .wHour = pair(3),
                           .wMinute = pair(4),
                           .wSecond = pair(5),
                           .wMilliseconds = 0};
    FILETIME time;
    return SystemTimeToFileTime(&parts, &time) ? std::optional(time) : std::nullopt;
}

} // namespace

bool ReadSigningTime(const CMSG_SIGNER_INFO& signer, std::optional<FILETIME>& time)
{
    time.reset();
    const CRYPT_ATTRIBUTE* stamp = FindAttribute(signer.UnauthAttrs, {kCountersignature, kTimeStampToken});
    if (!stamp)
        return true;

    const std::optional<SignerInfo> stamper = DecodeStamper(*stamp);
    if (!stamper)
        return false;

    const CRYPT_ATTRIBUTE* stated = FindAttribute((*stamper)->AuthAttrs, {szOID_RSA_signingTime});
    if (!stated || stated->cValue == 0)
        return true;

    const std::string_view encoded(reinterpret_cast<const char*>(stated->rgValue[0].pbData), stated->rgValue[0].cbData);
    if (encoded.size() != kUtcTimeSize || !encoded.starts_with(kUtcTimeHeader))
        return true;

    time = TimeFromDigits(encoded.substr(kUtcTimeHeader.size(), kUtcTimeDigits));
    return time.has_value();
}

} // namespace Faltrix
