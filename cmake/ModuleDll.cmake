add_custom_target(deliverables)

# add_version_resource(<target> <description>): the project's version, as the DLL's version resource.
function(add_version_resource name description)
    set(development_build 0)
    if(DEVELOPMENT_BUILD)
        set(development_build 1)
    endif()
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Version.rc.in" ${name}.rc @ONLY)
    target_sources(${name} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${name}.rc")
endfunction()

# add_module_dll(<name> DESCRIPTION <text> SOURCES <file>... [USES <library>...] [FOLDER <folder>])
#
# A DLL that the module host can load. SOURCES define Quenra::createModule and Quenra::destroyModule. Without a FOLDER
# the DLL is a deliverable and goes to bin. The link fails when the DLL does not keep to CheckModuleDll.cmake.
function(add_module_dll name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DESCRIPTION;FOLDER" "SOURCES;USES")
    add_library(${name} MODULE ${ARG_SOURCES} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ModuleExports.def")
    add_version_resource(${name} "${ARG_DESCRIPTION}")
    target_link_libraries(${name} PRIVATE ${ARG_USES} dll_runtime framework)
    target_link_options(${name} PRIVATE
        LINKER:--exclude-all-symbols,--gc-sections,--dynamicbase,--high-entropy-va,--nxcompat
        $<$<CONFIG:Release>:-s>)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -DDLL=$<TARGET_FILE:${name}> -DOBJDUMP=${CMAKE_OBJDUMP}
                -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckModuleDll.cmake"
        VERBATIM)

    if(NOT ARG_FOLDER)
        set(ARG_FOLDER "${PROJECT_BINARY_DIR}/bin")
        add_dependencies(deliverables ${name})
    endif()
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${ARG_FOLDER}")
endfunction()
