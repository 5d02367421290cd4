// Judges a file by who signed it. Any thread may call these.
#pragma once

#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/SignerLists.h"
#include "foundation/trust/SigningTime.h"

#include <string>

namespace Faltrix {

// The test that turned a file away, in the order in which they are made. Of a file with more than one signer, it is
// the one that the signer failed who came furthest.
enum class SignerRefusal {
    None,
    NoSignature,
    RefusedSerial,
    SignerNotFound,
    Organisation,
    SigningTime,
    Chain,
    Root,
    Policy,
    Signature,
    FileHash,
    // The lists at hand refused, and the list file that might have accepted could not be read for another's lock.
    ListLocked,
};

// Whether the file is unchanged since it was signed by a listed organisation, with a certificate that is not refused,
// was good for code signing at the time, and chains to a listed root. One such signer is enough. The time is that of
// a time stamp that proves itself, otherwise the present.
bool MatchFileSigner(const LibraryFile& file, const SignerLists& lists,
                     CountersignatureCheck checkCountersignature = VerifyCountersignature);

// The same judgement, with the test that refused: None when the file is accepted.
SignerRefusal JudgeFileSigner(const LibraryFile& file, const SignerLists& lists,
                              CountersignatureCheck checkCountersignature = VerifyCountersignature);

// Whether the file is unchanged since it was signed with the one certificate that may sign trusted.js, and no other.
// The signature and the contents are read through the handle held.
bool CheckListFileSigner(const LibraryFile& file);

} // namespace Faltrix
