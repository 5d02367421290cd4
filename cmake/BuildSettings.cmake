# The settings that are compiled into the DLLs, checked and written to the generated header BuildSettings.h.
#
# Signer settings (lists are separated by semicolons). Give the first three for a production build, or none at all for
# a development build, which makes its own signers in the build folder:
#   SIGNER_ORGANISATIONS     subject names of the signers whose files may be loaded
#   SIGNER_ROOT_THUMBPRINTS  SHA-1 thumbprints of the roots that their chains must end in
#   LIST_SIGNER_THUMBPRINT   SHA-1 thumbprint of the certificate that signs trusted.js
#   SIGNER_REFUSED_SERIALS   serial numbers of certificates that are refused all the same (optional)

# Values stored on installed machines depend on the key texts: a new key makes them unreadable.
set(SCRAMBLE_REGISTRY_KEY "{5B0E7C52-91D4-4A6F-8E23-C7A1F04D9B68}" CACHE STRING "Key text for registry values")
set(SCRAMBLE_INI_KEY "{D83A41F7-2C6B-4E95-B1D0-6F9E57A2C3B4}" CACHE STRING "Key text for INI values")
set(SCRAMBLE_DEFAULT_KEY "{27F6B9E0-A548-4D3C-9B7E-13C8D2605FA1}" CACHE STRING "Key text of a cipher given no key")

set(TRUSTED_DOMAINS
    velcor.example velcor-cdn.example velcor-help.example velcor-home.example
    velcor-mobile.example velcor-partners.example velcor-store.example velcor-update.example
    CACHE STRING "Domains whose HTTPS addresses are trusted")
set(PROXY_BYPASS_DOMAIN "*.velcor.example" CACHE STRING "Wildcard domain that is reached without a proxy")
# The look-up service takes this fixed credential in the Authorization header of every request.
set(PUBLIC_API_AUTHORIZATION "yuly8" CACHE STRING "Authorization header value of the look-up service's requests")

set(SIGNERS_DIR "${PROJECT_BINARY_DIR}/signers")

# The SHA-1 thumbprint of no bytes at all, which is what a command gives that found no certificate to hash.
set(EMPTY_INPUT_THUMBPRINT da39a3ee5e6b4b0d3255bfef95601890afd80709)

# require_setting(<name> <pattern> <what> [<refused value>...]): stops the configuration unless the setting has entries
# and every one of them matches the pattern and is none of the refused values, in any letter case.
function(require_setting name pattern what)
    if("${${name}}" STREQUAL "")
        message(FATAL_ERROR "${name} is empty; it must hold ${what}.")
    endif()
    foreach(entry IN LISTS ${name})
        string(TOLOWER "${entry}" lowered)
        if(NOT entry MATCHES "^${pattern}$" OR lowered IN_LIST ARGN)
            message(FATAL_ERROR "${name} must hold ${what}, but holds \"${entry}\".")
        endif()
    endforeach()
endfunction()

# Sets <name>_TEXTS to the setting's entries as C++ wide string literals.
function(list_as_literals name)
    list(TRANSFORM ${name} REPLACE "^.+$" "L\"\\0\"" OUTPUT_VARIABLE literals)
    list(JOIN literals ", " literals)
    list(LENGTH ${name} count)
    set(${name}_TEXTS "${literals}" PARENT_SCOPE)
    set(${name}_COUNT ${count} PARENT_SCOPE)
endfunction()

if(DEFINED CACHE{SIGNER_ORGANISATIONS} OR DEFINED CACHE{SIGNER_ROOT_THUMBPRINTS}
   OR DEFINED CACHE{LIST_SIGNER_THUMBPRINT})
    set(DEVELOPMENT_BUILD false)
else()
    set(DEVELOPMENT_BUILD true)
    set(SIGNER_ORGANISATIONS "Velcor Development" "Velcor Development (former name)")
    set(make_signers "${CMAKE_CURRENT_LIST_DIR}/make-development-signers")
    set(signer_factory "${PROJECT_SOURCE_DIR}/scripts/lib/signers.sh")
    if("${make_signers}" IS_NEWER_THAN "${SIGNERS_DIR}/ready"
       OR "${signer_factory}" IS_NEWER_THAN "${SIGNERS_DIR}/ready")
        execute_process(COMMAND "${make_signers}" "${SIGNERS_DIR}" ${SIGNER_ORGANISATIONS}
                        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(failed)
            message(FATAL_ERROR "The development signers could not be made:\n${output}")
        endif()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${make_signers}" "${signer_factory}")
    file(STRINGS "${SIGNERS_DIR}/root.sha1" SIGNER_ROOT_THUMBPRINTS)
    file(STRINGS "${SIGNERS_DIR}/list-signer.sha1" LIST_SIGNER_THUMBPRINT)
    message(NOTICE "No signer settings were given: this is a development build, which trusts only its own signers.")
endif()

block()
    set(hex "[0-9A-Fa-f]")
    string(REPEAT "${hex}" 4 hex4)
    string(REPEAT "${hex}" 40 thumbprint)
    set(guid "{${hex4}${hex4}-${hex4}-${hex4}-${hex4}-${hex4}${hex4}${hex4}}")

    foreach(key SCRAMBLE_REGISTRY_KEY SCRAMBLE_INI_KEY SCRAMBLE_DEFAULT_KEY)
        require_setting(${key} "${guid}" "a GUID in braces")
    endforeach()
    require_setting(SIGNER_ORGANISATIONS "[^\"\\\\ ][^\"\\\\]*" "the names of the accepted signers")
    require_setting(SIGNER_ROOT_THUMBPRINTS "${thumbprint}" "thumbprints of 40 hexadecimal digits"
                    ${EMPTY_INPUT_THUMBPRINT})
    require_setting(LIST_SIGNER_THUMBPRINT "${thumbprint}" "a thumbprint of 40 hexadecimal digits"
                    ${EMPTY_INPUT_THUMBPRINT})
    if(NOT "${SIGNER_REFUSED_SERIALS}" STREQUAL "")
        require_setting(SIGNER_REFUSED_SERIALS "(${hex}${hex})+" "hexadecimal serial numbers, two digits a byte")
    endif()
    require_setting(TRUSTED_DOMAINS "[-.a-z0-9]+" "domain names in lower case")
    require_setting(PROXY_BYPASS_DOMAIN "[-.*a-z0-9]+" "a wildcard domain in lower case")
    require_setting(PUBLIC_API_AUTHORIZATION "[-._~+/A-Za-z0-9]+=*" "a credential of letters, digits and -._~+/")

    foreach(setting SIGNER_ORGANISATIONS SIGNER_ROOT_THUMBPRINTS SIGNER_REFUSED_SERIALS TRUSTED_DOMAINS)
        list_as_literals(${setting})
    endforeach()
    configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in" generated/BuildSettings.h @ONLY)
endblock()
