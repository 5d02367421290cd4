#include "foundation/trust/FileSigner.h"

#include "foundation/text/Convert.h"
#include "foundation/trust/CertificateChain.h"
#include "foundation/trust/FileTrust.h"
#include "foundation/trust/SigningTime.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/support/FolderLink.h"

#include <deque>
#include <regex>
#include <utility>

namespace {

using namespace Faltrix;
using namespace Standin;
using namespace Testing;

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;

int64_t UnixSeconds(FILETIME time)
{
    return ((int64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) / kTicksPerSecond - kUnixEpochSeconds;
}

std::wstring FirstLineOf(const std::wstring& signersFile)
{
    const std::string text = ReadFileBytes(BuiltFile(L"signers\\" + signersFile));
    return ToWide(text.substr(0, text.find('\n')), CP_UTF8);
}

// As OpenSSL recorded it when it issued the certificate: in upper case.
std::wstring SerialOf(const std::string& commonName)
{
    const std::string issued = ReadFileBytes(BuiltFile(L"signers\\index.txt"));
    std::smatch match;
    std::regex_search(issued, match, std::regex("\t(\\w+)\tunknown\t/CN=" + commonName + "\n"));
    return ToWide(match.str(1), CP_UTF8);
}

// Writes another time over the stamp's signing time, as anyone can who has no key of the stamper's.
std::wstring Restamped(const std::wstring& file, std::string_view utcTime, const std::wstring& copy)
{
    constexpr std::string_view kSigningTimeAttribute = "\x2A\x86\x48\x86\xF7\x0D\x01\x09\x05\x31\x0F\x17\x0D";
    std::string bytes = ReadFileBytes(file);
    bytes.replace(bytes.rfind(kSigningTimeAttribute) + kSigningTimeAttribute.size(), utcTime.size(), utcTime);
    WriteFileBytes(copy, bytes);
    return copy;
}

// A PKCS #7 signer whose one authenticated attribute is this signing time, and whose certificate is the named one.
class StampSigner {
public:
    explicit StampSigner(std::string encodedTime, PCCERT_CONTEXT certificate = nullptr)
        : encodedTime_(std::move(encodedTime))
    {
        if (certificate) {
            info_.Issuer = certificate->pCertInfo->Issuer;
            info_.SerialNumber = certificate->pCertInfo->SerialNumber;
        }
    }

    // A copy would point into the original.
    StampSigner(const StampSigner&) = delete;
    StampSigner& operator=(const StampSigner&) = delete;

    const CMSG_SIGNER_INFO& Info() const { return info_; }

    std::string Encoded() const
    {
        std::string encoded(1024, '\0');
        DWORD size = encoded.size();
        EXPECT_TRUE(CryptEncodeObject(kSignatureEncoding, PKCS7_SIGNER_INFO, &info_,
                                      reinterpret_cast<BYTE*>(encoded.data()), &size));
        return encoded.substr(0, size);
    }

private:
    char signingTime_[sizeof(szOID_RSA_signingTime)] = szOID_RSA_signingTime;
    char sha1_[sizeof(szOID_OIWSEC_sha1)] = szOID_OIWSEC_sha1;
    char rsa_[sizeof(szOID_RSA_RSA)] = szOID_RSA_RSA;
    BYTE emptyName_[2] = {0x30, 0x00};
    BYTE one_[1] = {1};
    std::string encodedTime_;
    CRYPT_ATTR_BLOB value_{static_cast<DWORD>(encodedTime_.size()), reinterpret_cast<BYTE*>(encodedTime_.data())};
    CRYPT_ATTRIBUTE attribute_{signingTime_, 1, &value_};
    CMSG_SIGNER_INFO info_{1, {2, emptyName_}, {1, one_}, {sha1_, {}}, {rsa_, {}}, {1, one_}, {1, &attribute_}, {}};
};

std::string Countersignature(std::string encodedTime)
{
    return StampSigner(std::move(encodedTime)).Encoded();
}

std::string Shown(const std::optional<FILETIME>& time)
{
    return time ? std::to_string(UnixSeconds(*time)) : "none";
}

// The Unix time, "none" or "malformed", that a signer with this one unauthenticated attribute was signed at.
std::string TimeFromAttribute(std::string kind, std::string encoded, DWORD valueCount = 1,
                              HCERTSTORE certificates = nullptr,
                              CountersignatureCheck checkCountersignature = VerifyCountersignature)
{
    CRYPT_ATTR_BLOB value{static_cast<DWORD>(encoded.size()), reinterpret_cast<BYTE*>(encoded.data())};
    CRYPT_ATTRIBUTE attribute{kind.data(), valueCount, valueCount ? &value : nullptr};
    StampSigner outer("\027\015210615123456Z");
    CMSG_SIGNER_INFO signer = outer.Info();
    signer.UnauthAttrs = {1, &attribute};

    std::optional<FILETIME> time;
    if (!ReadSigningTime(signer, certificates, time, checkCountersignature))
        return "malformed";
    return Shown(time);
}

UniqueCertificate SignerCertificateContext(std::wstring_view name)
{
    const std::string der = SignerCertificate(name);
    return UniqueCertificate(CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                          static_cast<DWORD>(der.size())));
}

TEST(FileSigner, MatchesOrganisationsInAnyCaseAndAnyWhenNoneIsListed)
{
    SignerLists lists = BuiltInSignerLists();
    lists.organisations = {L"Somebody", L"ANOTHER organisation"};
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"stranger.dll")), lists));
    lists.organisations = {L"Another", L"Another Organisation Ltd"};
    EXPECT_FALSE(MatchFileSigner(Held(Sample(L"stranger.dll")), lists));
    lists.organisations = {};
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"stranger.dll")), lists));
    EXPECT_FALSE(MatchFileSigner(Held(Sample(L"localhost.dll")), lists)) << "not a certificate for code signing";
}

TEST(FileSigner, PassesOverUnreadableThumbprintsWithoutOpeningUpToEveryRoot)
{
    SignerLists lists = BuiltInSignerLists();
    lists.rootThumbprints = {std::nullopt};
    EXPECT_FALSE(MatchFileSigner(Held(Sample(L"unlisted-signer.dll")), lists));
    lists.rootThumbprints.push_back(ParseThumbprint(FirstLineOf(L"unlisted-root.sha1")));
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"unlisted-signer.dll")), lists));
    lists.rootThumbprints = {};
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"unlisted-signer.dll")), lists));
}

TEST(FileSigner, RefusesOnlyTheListedSerial)
{
    SignerLists lists = BuiltInSignerLists();
    lists.refusedSerials = {L"01", SerialOf("Velcor Development")};
    EXPECT_FALSE(MatchFileSigner(Held(SignedProbe()), lists));
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"former-signer.dll")), lists));
}

// This certificate's serial number begins with the byte 8F, so its encoding has a 00 before it, which a listing of
// the certificate leaves out.
TEST(FileSigner, RefusesASerialByItsNumberHoweverItIsWritten)
{
    const std::pair<std::wstring, bool> cases[] = {
        {L"8F5A3C7E21D4B6099E0F1A2B3C4D5E6F", false},     {L"008f5a3c7e21d4b6099e0f1a2b3c4d5e6f", false},
        {L"00008F5A3C7E21D4B6099E0F1A2B3C4D5E6F", false}, {L"8F5A3C7E21D4B6099E0F1A2B3C4D5E6F00", true},
        {L"5A3C7E21D4B6099E0F1A2B3C4D5E6F", true},        {L"00", true},
    };
    SignerLists lists = BuiltInSignerLists();
    for (const auto& [serial, accepted] : cases) {
        lists.refusedSerials = {serial};
        EXPECT_EQ(JudgeFileSigner(Held(Sample(L"high-serial.dll")), lists),
                  accepted ? SignerRefusal::None : SignerRefusal::RefusedSerial)
            << serial;
    }
}

// Another root that the machine trusts leads to ours only through a certificate that our root signed, for code
// signing, and that is valid at the time.
TEST(FileSigner, FollowsACrossCertificateOnlyWhenTheListedRootSignedIt)
{
    const std::pair<std::wstring, bool> cases[] = {
        {Sample(L"unlisted-signer.dll"), false},
        {Sample(L"cross-signed.dll"), true},
        {Sample(L"forged-cross-signed.dll"), false},
        {Sample(L"server-cross-signed.dll"), false},
        {Sample(L"expired-cross-signed.dll"), false},
        {Sample(L"future-cross-signed.dll"), false},
        // Nor does an authority below our root that it made for servers only.
        {Sample(L"server-authority-signer.dll"), false},
    };
    for (const auto& [file, accepted] : cases)
        EXPECT_EQ(MatchFileSigner(Held(file), BuiltInSignerLists()), accepted) << file;
}

// A list may name a root that the machine does not trust, as one that the maker no longer signs with may be. A chain
// that the machine trusts leads there through a cross-certificate that the root signed for code signing and that is
// valid at the time, and through nothing else; a signer right below that root has no chain that the machine trusts.
TEST(FileSigner, FollowsACrossCertificateToAListedRootThatTheMachineDoesNotTrust)
{
    SignerLists lists = BuiltInSignerLists();
    lists.rootThumbprints = {ParseThumbprint(FirstLineOf(L"retired-root.sha1"))};
    const std::pair<std::wstring, SignerRefusal> cases[] = {
        {Sample(L"retired-cross-signed.dll"), SignerRefusal::None},
        {Sample(L"forged-retired-cross-signed.dll"), SignerRefusal::Root},
        {Sample(L"server-retired-cross-signed.dll"), SignerRefusal::Root},
        {Sample(L"expired-retired-cross-signed.dll"), SignerRefusal::Root},
        // Through the trusted root that these lists leave out.
        {Sample(L"cross-signed.dll"), SignerRefusal::Root},
        {Sample(L"retired-signer.dll"), SignerRefusal::Chain},
    };
    for (const auto& [file, refusal] : cases)
        EXPECT_EQ(JudgeFileSigner(Held(file), lists), refusal) << file;
}

// Every one of these chains of lower quality reaches a root that the machine does not trust, which the list vouches
// for, and breaks one more rule, which it does not forgive. A chain that stops short of a root or goes round ends in no
// root at all, even where a list names the certificate that it ends in.
TEST(FileSigner, ForgivesNothingButAListedRootThatTheMachineDoesNotTrust)
{
    SignerLists lists = BuiltInSignerLists();
    lists.rootThumbprints.clear();
    for (const wchar_t* root : {L"retired-root", L"short-retired-root", L"narrow-retired-root", L"server-retired-root",
                                L"lone-retired-cross-root", L"cycle-cross-root"})
        lists.rootThumbprints.push_back(ParseThumbprint(FirstLineOf(std::wstring(root) + L".sha1")));
    const std::pair<const wchar_t*, SignerRefusal> cases[] = {
        {L"retired-cross-signed.dll", SignerRefusal::None},
        {L"not-authority-retired-cross-signed.dll", SignerRefusal::Root},
        {L"short-retired-cross-signed.dll", SignerRefusal::Root},
        {L"narrow-retired-cross-signed.dll", SignerRefusal::Root},
        // The chain reports nothing wrong with a root's usages here: only the rule on every certificate's usages holds.
        {L"server-root-retired-cross-signed.dll", SignerRefusal::Root},
        {L"future-retired-cross-signed.dll", SignerRefusal::Root},
        // Its impostor's signatures hold and its name and key identifier are the listed root's; its key is not.
        {L"impostor-retired-cross-signed.dll", SignerRefusal::Root},
        {L"lone-retired-cross-signed.dll", SignerRefusal::Root},
        {L"cycle-cross-signed.dll", SignerRefusal::Root},
    };
    for (const auto& [file, refusal] : cases)
        EXPECT_EQ(JudgeFileSigner(Held(Sample(file)), lists), refusal) << file;
}

UniqueCertStore MachineDisallowedStore()
{
    return UniqueCertStore(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Disallowed"));
}

// The machine's own refusal of a certificate, for as long as it lasts. A store keeps what it was given to itself until
// it is closed, so each change has a store of its own. Wine shows the removal to later processes only.
class Distrusted {
public:
    explicit Distrusted(std::wstring_view name) : certificate_(SignerCertificateContext(name))
    {
        EXPECT_TRUE(CertAddCertificateContextToStore(MachineDisallowedStore().get(), certificate_.get(),
                                                     CERT_STORE_ADD_REPLACE_EXISTING, nullptr));
    }
    ~Distrusted()
    {
        const UniqueCertStore store = MachineDisallowedStore();
        const PCCERT_CONTEXT held = CertFindCertificateInStore(store.get(), X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                               certificate_.get(), nullptr);
        EXPECT_TRUE(held && CertDeleteCertificateFromStore(held));
    }
    Distrusted(const Distrusted&) = delete;
    Distrusted& operator=(const Distrusted&) = delete;

private:
    const UniqueCertificate certificate_;
};

// A list vouches for a root that the machine does not trust, but not for one that the machine refuses.
TEST(FileSigner, LetsNoListVouchForARootThatTheMachineRefuses)
{
    SignerLists lists = BuiltInSignerLists();
    lists.rootThumbprints = {ParseThumbprint(FirstLineOf(L"distrusted-root.sha1"))};
    const std::wstring file = Sample(L"distrusted-cross-signed.dll");
    EXPECT_EQ(JudgeFileSigner(Held(file), lists), SignerRefusal::None);
    const Distrusted distrusted(L"distrusted-root");
    EXPECT_EQ(JudgeFileSigner(Held(file), lists), SignerRefusal::Root);
}

// A chain context of the kind that Windows builds where a trust list vouches for a certificate: one simple chain from
// the signer to that certificate, and one from the list's signer to a root. Each simple chain is given as its
// certificates, signer first, and its error status, which is also its top certificate's.
class ChainOfTrustList {
public:
    struct Simple {
        std::vector<const wchar_t*> certificates;
        DWORD errors;
    };

    explicit ChainOfTrustList(const std::vector<Simple>& simples)
    {
        for (const Simple& simple : simples) {
            std::vector<PCERT_CHAIN_ELEMENT>& pointers = pointers_.emplace_back();
            for (const wchar_t* name : simple.certificates) {
                CERT_CHAIN_ELEMENT& element = elements_.emplace_back();
                element.cbSize = sizeof(element);
                element.pCertContext = certificates_.emplace_back(SignerCertificateContext(name)).get();
                pointers.push_back(&element);
            }
            pointers.back()->TrustStatus.dwErrorStatus = simple.errors;
            CERT_SIMPLE_CHAIN& chain = simples_.emplace_back();
            chain.cbSize = sizeof(chain);
            chain.TrustStatus.dwErrorStatus = simple.errors;
            chain.cElement = static_cast<DWORD>(pointers.size());
            chain.rgpElement = pointers.data();
            chains_.push_back(&chain);
            context_.TrustStatus.dwErrorStatus |= simple.errors;
        }
        context_.cbSize = sizeof(context_);
        context_.cChain = static_cast<DWORD>(chains_.size());
        context_.rgpChain = chains_.data();
    }

    // The context points into the object.
    ChainOfTrustList(const ChainOfTrustList&) = delete;
    ChainOfTrustList& operator=(const ChainOfTrustList&) = delete;

    PCCERT_CHAIN_CONTEXT get() const { return &context_; }

private:
    // Each of these keeps what it holds where it was put.
    std::deque<UniqueCertificate> certificates_;
    std::deque<CERT_CHAIN_ELEMENT> elements_;
    std::deque<std::vector<PCERT_CHAIN_ELEMENT>> pointers_;
    std::deque<CERT_SIMPLE_CHAIN> simples_;
    std::vector<PCERT_SIMPLE_CHAIN> chains_;
    CERT_CHAIN_CONTEXT context_{};
};

// The root that the machine does not trust is forgiven where it ends a simple chain, and on no other simple chain of
// the same context.
TEST(CertificateChain, ForgivesAnUntrustedRootOnlyWhereItIsListed)
{
    const std::optional<Thumbprint> listed[] = {ParseThumbprint(FirstLineOf(L"retired-root.sha1"))};
    const std::pair<std::vector<ChainOfTrustList::Simple>, bool> cases[] = {
        {{{{L"unlisted-signer", L"untrusted-root"}, CERT_TRUST_IS_UNTRUSTED_ROOT},
          {{L"list-signer", L"retired-root"}, CERT_TRUST_IS_UNTRUSTED_ROOT}},
         false},
        {{{{L"unlisted-signer", L"unlisted-root"}, CERT_TRUST_NO_ERROR},
          {{L"list-signer", L"retired-root"}, CERT_TRUST_IS_UNTRUSTED_ROOT}},
         true},
        {{{{L"unlisted-signer", L"retired-root"}, CERT_TRUST_IS_UNTRUSTED_ROOT},
          {{L"list-signer", L"root"}, CERT_TRUST_NO_ERROR}},
         true},
        {{{{L"unlisted-signer", L"retired-root"}, CERT_TRUST_IS_UNTRUSTED_ROOT},
          {{L"list-signer", L"untrusted-root"}, CERT_TRUST_IS_UNTRUSTED_ROOT}},
         false},
    };
    for (size_t index = 0; index < std::size(cases); ++index) {
        const ChainOfTrustList chain(cases[index].first);
        EXPECT_EQ(IsTrustedBelowListedRootFor(szOID_PKIX_KP_CODE_SIGNING, chain.get(), listed), cases[index].second)
            << index;
        EXPECT_FALSE(IsTrustedFor(szOID_PKIX_KP_CODE_SIGNING, chain.get())) << index;
    }
}

// The image hash matches the signature's content, and the signer's signature over its attributes holds; only its
// message digest, which is that of another file's content, gives it away.
TEST(FileSigner, RefusesASignerThatSignedOtherContent)
{
    const LibraryFile grafted = Held(Sample(L"grafted.dll"));
    ASSERT_TRUE(VerifyFileHash(grafted));
    EXPECT_FALSE(MatchFileSigner(grafted, BuiltInSignerLists()));
    EXPECT_TRUE(MatchFileSigner(Held(SignedProbe()), BuiltInSignerLists()));
}

TEST(FileSigner, JudgesTheCertificateAtTheTimeOfAStampThatProvesItself)
{
    const TempFolder folder;
    const std::pair<std::wstring, bool> cases[] = {
        {Sample(L"stamped.dll"), true},
        {Sample(L"stamped-before-expiry.dll"), true},
        {Sample(L"stamped-anew-by-time-stamper.dll"), true},
        {Sample(L"stamped-expired.dll"), false},
        // An expired certificate given an earlier time by hand, and stamps that a stamper's key made in vain.
        {Restamped(Sample(L"stamped-expired.dll"), "210615123456", folder / L"restamped.dll"), false},
        {Sample(L"stamped-by-untrusted-stamper.dll"), false},
        {Sample(L"stamped-for-another-signature.dll"), false},
        {Sample(L"stamped-by-any-use-stamper.dll"), false},
        {Sample(L"stamped-by-server-authority-stamper.dll"), false},
        // A forged stamp counts for nothing, and so does not date a good certificate before it was valid either.
        {Restamped(Sample(L"stamped.dll"), "190615123456", folder / L"early.dll"), true},
        {Restamped(Sample(L"stamped.dll"), "211315123456", folder / L"no-such-month.dll"), false},
    };
    for (const auto& [file, accepted] : cases)
        EXPECT_EQ(MatchFileSigner(Held(file), BuiltInSignerLists()), accepted) << file;
}

TEST(SigningTime, IsReadFromARealTimeStamp)
{
    WIN32_FILE_ATTRIBUTE_DATA file;
    ASSERT_TRUE(GetFileAttributesExW(Sample(L"stamped.dll").c_str(), GetFileExInfoStandard, &file));

    const auto timeOf = [](const std::wstring& path) {
        const EmbeddedSignature signature(Held(path));
        std::optional<FILETIME> time;
        EXPECT_TRUE(ReadSigningTime(*signature.Signer(0).value(), signature.Certificates(), time));
        return time;
    };
    const std::optional<FILETIME> stamped = timeOf(Sample(L"stamped.dll"));
    ASSERT_TRUE(stamped);
    EXPECT_NEAR(UnixSeconds(*stamped), UnixSeconds(file.ftLastWriteTime), 60);
    EXPECT_EQ(Shown(timeOf(Sample(L"stamped-before-expiry.dll"))), "1623760496");
    EXPECT_EQ(Shown(timeOf(Sample(L"stamped-for-another-signature.dll"))), "none");
    EXPECT_EQ(Shown(timeOf(SignedProbe())), "none");
}

TEST(SigningTime, IsTheStatedUtcTime)
{
    const std::pair<std::string, const char*> cases[] = {
        {"\027\015210615123456Z", "1623760496"}, {"\027\015691231235959Z", "3155759999"},
        {"\027\015700101000000Z", "0"},          {"\030\01720210615123456Z", "none"},
        {"\027\0132106151234Z", "none"},         {"\027\01521061512345:Z", "malformed"},
    };
    for (const auto& [encodedTime, expected] : cases) {
        std::optional<FILETIME> time;
        const bool wellFormed = ReadStatedTime(StampSigner(encodedTime).Info(), time);
        EXPECT_EQ(wellFormed ? Shown(time) : "malformed", expected) << encodedTime;
    }
}

TEST(SigningTime, TrustsACountersignatureOnlyWhenItsSignatureAndItsSignerHold)
{
    const UniqueCertificate stamper = SignerCertificateContext(L"time-stamper");
    const UniqueCertificate codeSigner = SignerCertificateContext(L"signer");
    const UniqueCertificate anyUse = SignerCertificateContext(L"any-use-stamper");
    const UniqueCertStore certificates(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    ASSERT_TRUE(stamper && codeSigner && anyUse && certificates);
    for (const UniqueCertificate* certificate : {&stamper, &codeSigner, &anyUse})
        ASSERT_TRUE(
            CertAddCertificateContextToStore(certificates.get(), certificate->get(), CERT_STORE_ADD_NEW, nullptr));

    const CountersignatureCheck holds = [](const CMSG_SIGNER_INFO&, const CRYPT_ATTR_BLOB&, PCCERT_CONTEXT) {
        return true;
    };
    const CountersignatureCheck fails = [](const CMSG_SIGNER_INFO&, const CRYPT_ATTR_BLOB&, PCCERT_CONTEXT) {
        return false;
    };
    const auto timeFrom = [&](PCCERT_CONTEXT countersigner, CountersignatureCheck check) {
        const std::string countersignature = StampSigner("\027\015210615123456Z", countersigner).Encoded();
        return TimeFromAttribute(szOID_RSA_counterSign, countersignature, 1, certificates.get(), check);
    };
    EXPECT_EQ(timeFrom(stamper.get(), holds), "1623760496");
    EXPECT_EQ(timeFrom(stamper.get(), fails), "none");
    EXPECT_EQ(timeFrom(codeSigner.get(), holds), "none") << "a certificate that may not stamp times";
    EXPECT_EQ(timeFrom(anyUse.get(), holds), "none") << "a certificate that names no usage";
    EXPECT_EQ(timeFrom(nullptr, holds), "none") << "no certificate";
    // No key made this signature; and where the system's check verifies nothing, it still says no.
    EXPECT_EQ(timeFrom(stamper.get(), VerifyCountersignature), "none");
}
TEST(SigningTime, TellsABrokenStampFromNoStamp)
{
    const std::string cutOff = Countersignature("\027\015210615123456Z").substr(0, 30);
    for (const char* kind : {szOID_RSA_counterSign, "1.3.6.1.4.1.311.3.3.1"}) {
        EXPECT_EQ(TimeFromAttribute(kind, cutOff), "malformed") << kind;
        EXPECT_EQ(TimeFromAttribute(kind, "", 0), "malformed") << kind;
    }
    EXPECT_EQ(TimeFromAttribute("1.2.3.4", cutOff), "none");
}

TEST(EmbeddedSignature, KnowsWhoseKeyMadeIt)
{
    const EmbeddedSignature ours(Held(SignedProbe()));
    const EmbeddedSignature theirs(Held(Sample(L"stranger.dll")));
    const UniqueCertificate ourCertificate = ours.CertificateOf(*ours.Signer(0).value());
    EXPECT_TRUE(ours.IsSignedBy(0, ourCertificate.get()));
    EXPECT_FALSE(theirs.IsSignedBy(0, ourCertificate.get()));
}

TEST(ListFileSigner, IsTheOneCertificateOnAnUnchangedFile)
{
    const TempFolder folder;
    const std::wstring good = Sample(L"list-signer.dll");
    EXPECT_TRUE(CheckListFileSigner(Held(good)));
    for (const std::wstring& path : {SignedProbe(), UnsignedProbe(), WithChangedContent(good, folder / L"content.dll"),
                                     WithChangedSignature(good, folder / L"signature.dll"), std::wstring()})
        EXPECT_FALSE(CheckListFileSigner(Held(path))) << path;
}

TEST(ListFileSigner, JudgesTheFileHeldWhereverALinkOnItsPathLeadsMeanwhile)
{
    const TempFolder folder;
    InstallFile(Sample(L"list-signer.dll"), folder / L"signed");
    WriteFileBytes(folder / L"unsigned\\list-signer.dll", ReadFileBytes(UnsignedProbe()));
    const FolderLink link(folder.path(), L"current", L"signed");
    const std::wstring path = link / L"list-signer.dll";
    EXPECT_TRUE(CheckListFileSigner(Held(path)));

    link.turnTo(L"unsigned");
    const LibraryFile held = Held(path);
    link.turnTo(L"signed");
    EXPECT_FALSE(CheckListFileSigner(held));
}

} // namespace
