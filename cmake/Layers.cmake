# Makes FOLDER's headers includable as "<folder name>/...", to TARGET and to those that link it and to nobody else.
# The source root is on no include path, so an include that points up a layer does not compile.
function(expose_headers target folder)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "SYSTEM" "" "")
    cmake_path(GET folder FILENAME name)
    set(include_dir "${PROJECT_BINARY_DIR}/include/${name}")
    file(MAKE_DIRECTORY "${include_dir}")
    file(CREATE_LINK "${folder}" "${include_dir}/${name}" SYMBOLIC)

    get_target_property(type ${target} TYPE)
    if(ARG_SYSTEM)
        target_include_directories(${target} SYSTEM INTERFACE "${include_dir}")
    elseif(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${include_dir}")
    else()
        target_include_directories(${target} PUBLIC "${include_dir}")
    endif()
endfunction()

# add_layer(<name> [SOURCES <file>...] [USES <library>...]): a static library of the current folder.
function(add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;USES")
    add_library(${name} STATIC ${ARG_SOURCES})
    expose_headers(${name} "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_USES})
    target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
endfunction()

# Only RapidJSON's own folder is exposed: the rest of the system's headers are not for a Windows compiler.
find_path(RAPIDJSON_DIR document.h PATHS /usr/include/rapidjson NO_DEFAULT_PATH REQUIRED)
add_library(rapidjson INTERFACE)
expose_headers(rapidjson "${RAPIDJSON_DIR}" SYSTEM)
