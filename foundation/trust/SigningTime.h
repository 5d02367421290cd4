// Reads when a file was signed from the time stamp on its signature. The stamp sits outside what the signer signed, so
// anyone can write one: its time counts only when the stamp proves itself. Any thread may call these.
#pragma once

#include "foundation/win/Certificates.h"

#include <optional>

namespace Faltrix {

// Whether the countersignature (an encoded PKCS #7 signer) was made with the certificate's key over the signer's
// encrypted digest. VerifyCountersignature asks the system; a test may put another check in its place.
using CountersignatureCheck = bool (*)(const CMSG_SIGNER_INFO& signer, const CRYPT_ATTR_BLOB& countersignature,
                                       PCCERT_CONTEXT countersigner);
bool VerifyCountersignature(const CMSG_SIGNER_INFO& signer, const CRYPT_ATTR_BLOB& countersignature,
                            PCCERT_CONTEXT countersigner);

// Takes the time from the signer's first countersignature or RFC 3161 token, when the stamp was made over this
// signer's encrypted digest by a certificate that chains, for time stamping, to a trusted root. A countersigner's
// certificate is looked for in `certificates`, the signature's own. `time` is left empty when there is no such stamp,
// it states no UTCTime, or it does not prove itself. False when the stamp is malformed.
bool ReadSigningTime(const CMSG_SIGNER_INFO& signer, HCERTSTORE certificates, std::optional<FILETIME>& time,
                     CountersignatureCheck checkCountersignature = VerifyCountersignature);

// The UTCTime that a stamp's signer states among its authenticated attributes, proved or not. `time` is left empty when
// there is none; false when it is no real time.
bool ReadStatedTime(const CMSG_SIGNER_INFO& stamper, std::optional<FILETIME>& time);

} // namespace Faltrix
