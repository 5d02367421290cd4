// Owning types for the objects of the certificate API.
#pragma once

#include "foundation/win/UniqueResource.h"

#include <windows.h>

#include <wincrypt.h>

namespace Faltrix {

inline void CloseCertStore(HCERTSTORE store) noexcept
{
    CertCloseStore(store, 0);
}

using UniqueCertStore = UniqueResource<HCERTSTORE, CloseCertStore>;
using UniqueCryptMessage = UniqueResource<HCRYPTMSG, CryptMsgClose>;
using UniqueCertificate = UniqueResource<PCCERT_CONTEXT, CertFreeCertificateContext>;
using UniqueCertChain = UniqueResource<PCCERT_CHAIN_CONTEXT, CertFreeCertificateChain>;

} // namespace Faltrix
