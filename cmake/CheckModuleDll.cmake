# Fails when a module DLL breaks what the host and Windows expect of it, and then removes the DLL, so that no refused
# DLL stands beside the good ones:
#     cmake -DDLL=<file> -DOBJDUMP=<objdump> -P CheckModuleDll.cmake
# add_module_dll runs it after every link, so that the optimised DLLs that ship are held to it, not only the ones that
# the tests load.

cmake_minimum_required(VERSION 3.25)

# Parts of Windows itself, unlike a compiler's run-time library, which may also lie in the system folder.
set(system_dlls advapi32 bcrypt crypt32 kernel32 msvcrt ole32 oleaut32 psapi shell32 shlwapi user32 version wininet
    wintrust ws2_32)

function(refuse reason)
    file(REMOVE "${DLL}")
    message(FATAL_ERROR "${DLL}: ${reason} The DLL has been removed.")
endfunction()

execute_process(COMMAND "${OBJDUMP}" -p "${DLL}" OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
    refuse("its headers cannot be read.")
endif()

# Exactly the four entry points, by their plain names.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t\\[ *[0-9]+\\] [^\n]*\n)*" name_table "${headers}")
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" exports "${name_table}")
list(TRANSFORM exports REPLACE "^\t\\[ *[0-9]+\\] " "")
string(REGEX MATCHALL "Export RVA" addresses "${headers}")
list(LENGTH addresses address_count)
if(NOT exports STREQUAL "CreateObject;GetVersionNum;GetVersionStr;ReleaseObject" OR NOT address_count EQUAL 4)
    refuse("it exports ${address_count} functions, named '${exports}', in place of the four.")
endif()

# Only DLLs of Windows, none of them bound late.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
list(TRANSFORM imports REPLACE "^DLL Name: (.+)\\.[dD][lL][lL]$" "\\1")
list(TRANSFORM imports TOLOWER)
if(NOT "kernel32" IN_LIST imports)
    refuse("it does not import kernel32.dll, so its imports were not read.")
endif()
foreach(import IN LISTS imports)
    if(NOT import IN_LIST system_dlls)
        refuse("it imports ${import}, which is not part of Windows.")
    endif()
endforeach()
if(NOT headers MATCHES "Entry d [0-9a-f]+ 0+ Delay Import Directory")
    refuse("it has delayed imports.")
endif()

# ASLR with a 64-bit address space, and DEP.
if(NOT headers MATCHES "DllCharacteristics\t+([0-9a-fA-F]+)")
    refuse("its DLL characteristics cannot be read.")
endif()
math(EXPR wanted "0x0020 | 0x0040 | 0x0100") # HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT
math(EXPR present "0x${CMAKE_MATCH_1} & ${wanted}")
if(NOT present EQUAL wanted)
    refuse("its DLL characteristics are 0x${CMAKE_MATCH_1}, which lack ASLR or DEP.")
endif()
if(NOT headers MATCHES "Entry 5 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Base Relocation Directory")
    refuse("it has no relocations, so it cannot be moved.")
endif()

# The function that a failed stack check calls comes with this text, and only a protected function makes the linker
# keep it.
file(STRINGS "${DLL}" stack_check REGEX "stack smashing detected" LIMIT_COUNT 1)
if(NOT stack_check)
    refuse("no function checks its stack.")
endif()

file(STRINGS "${DLL}" version_resource ENCODING UTF-16LE REGEX "^VS_VERSION_INFO$" LIMIT_COUNT 1)
if(NOT version_resource)
    refuse("it has no version resource.")
endif()
