# The one certificate factory, for the development build's signers and for those that CI makes to try a production
# build: a folder of its own for the certificates, the OpenSSL configuration that they share, and `issue`.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The factory empties its folder each time, so it marks each folder that it makes and empties no other.
signers_mark=.signer-factory

# begin_signers FOLDER: makes FOLDER afresh and goes into it, with the mark, the configuration and an empty database
# of issued certificates. Refuses, before it removes anything, a folder that holds something but not the mark.
begin_signers() {
    local folder=$1
    if [[ -e $folder && ! -f $folder/$signers_mark ]]; then
        [[ -d $folder ]] || fail "$folder is not a folder, so no certificates are made there."
        [[ -z $(ls -A -- "$folder") ]] || fail "$folder holds files that the certificate factory did not make, so it" \
            "is left as it is. Remove it first if nothing in it is needed, or name another folder."
    fi
    rm -rf -- "$folder"
    mkdir -p -- "$folder"
    cd -- "$folder"
    printf '%s\n' "Made by the certificate factory, which empties this folder when it makes the certificates again." \
        >"$signers_mark"

    # "openssl ca" is the only command of this OpenSSL that can set a start date in the past.
    touch index.txt
    cat >openssl.cnf <<'END'
[ca]
default_ca = development
[development]
database = index.txt
new_certs_dir = .
rand_serial = yes
unique_subject = no
default_md = sha256
policy = names
[names]
commonName = supplied
[authority]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
[code]
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
END
}

# [CA=SECTION] [EXTENSIONS=FILE] [START=DATE] issue NAME ISSUER PURPOSE SUBJECT [END]
# Makes NAME.pem, NAME.key and NAME.sha1 (the thumbprint), issued by ISSUER (NAME itself for a root) with the
# extensions of the section PURPOSE. NAME.csr is reused when it is there, so that one key can have more than one
# certificate. Dates are written as openssl ca takes them, such as 20491231000000Z.
issue() {
    local name=$1 issuer=$2 signer=(-cert "$2.pem") extensions=()
    [[ $issuer != "$name" ]] || signer=(-selfsign)
    [[ -z ${EXTENSIONS:-} ]] || extensions=(-extfile "$EXTENSIONS")
    [[ -f $name.csr ]] || openssl req -new -newkey rsa:2048 -nodes -keyout "$name.key" -subj "/CN=$4" -out "$name.csr"
    openssl ca -batch -notext -config openssl.cnf -name "${CA:-development}" "${signer[@]}" -keyfile "$issuer.key" \
        "${extensions[@]}" -extensions "$3" -startdate "${START:-20200101000000Z}" -enddate "${5:-20491231000000Z}" \
        -in "$name.csr" -out "$name.pem"
    openssl x509 -in "$name.pem" -outform DER | sha1sum | cut -c1-40 >"$name.sha1"
}
