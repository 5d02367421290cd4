# Everything that the tests and the demo install on their Wine machines is put into the stage folder.
set(STAGE_DIR "${PROJECT_BINARY_DIR}/stage")

# sign_file(<input> <output> <signer> [<osslsigncode option>...]): a rule that makes a copy with an Authenticode
# signature of one of the development signers.
function(sign_file input output signer)
    cmake_path(GET output PARENT_PATH folder)
    file(MAKE_DIRECTORY "${folder}")
    add_custom_command(OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E rm -f "${output}"
        COMMAND osslsigncode sign -h sha256 -certs "${SIGNERS_DIR}/${signer}.pem" -key "${SIGNERS_DIR}/${signer}.key"
                ${ARGN} -in "${input}" -out "${output}" > /dev/null
        DEPENDS "${input}" "${SIGNERS_DIR}/${signer}.pem"
        VERBATIM)
endfunction()

# add_standin_dll(<name> SOURCES <file>... [USES <library>...])
#
# The target <name> makes stage/<name>.dll, signed, from stage/unsigned/<name>.dll, whose target is <name>_unsigned.
function(add_standin_dll name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;USES")
    add_library(${name}_unsigned MODULE ${ARG_SOURCES})
    target_link_libraries(${name}_unsigned PRIVATE ${ARG_USES} dll_runtime standin_common)
    target_link_options(${name}_unsigned PRIVATE -s LINKER:--exclude-all-symbols)
    set_target_properties(${name}_unsigned PROPERTIES
        PREFIX "" OUTPUT_NAME ${name} LIBRARY_OUTPUT_DIRECTORY "${STAGE_DIR}/unsigned")

    sign_file("${STAGE_DIR}/unsigned/${name}.dll" "${STAGE_DIR}/${name}.dll" signer)
    add_custom_target(${name} DEPENDS "${STAGE_DIR}/${name}.dll")
    add_dependencies(${name} ${name}_unsigned)
endfunction()

# add_standin_program(<name> SOURCES <file>... [USES <library>...]): stage/<name>.exe, which starts at wmain.
function(add_standin_program name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;USES")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_USES} standin_common)
    target_link_options(${name} PRIVATE -municode)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${STAGE_DIR}")
endfunction()
