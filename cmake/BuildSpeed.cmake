# Cheaper clean builds: unity batches by folder and precompiled headers. Both are off by
# default so an everyday build still catches a missing include; test.sh turns them on.
option(VALDRAKE_UNITY "Compile each folder's sources in batches of a few files (unity build)" OFF)
option(VALDRAKE_PCH "Precompile the standard library and GoogleTest headers" OFF)
set(VALDRAKE_UNITY_BATCH 8 CACHE STRING "Most sources in one unity batch")
# Test files are small and mostly GoogleTest's macros, so larger batches save more there.
set(VALDRAKE_TEST_UNITY_BATCH 16 CACHE STRING "Most test sources in one unity batch")

# Heavy headers that hardly ever change: a source that needs one still includes it itself.
set(VALDRAKE_PCH_HEADERS
    <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <limits> <map>
    <memory> <string> <utility> <vector>)

# ccache only hits on precompiled headers when told to trust their defines and times; the
# setting rides on the launcher, so a developer's own ccache set-up needs no change.
if(VALDRAKE_PCH AND CCACHE_PROGRAM)
    set(pch_ccache env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${pch_ccache})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${pch_ccache})
endif()

# Puts target's C++ sources into unity batches of at most VALDRAKE_UNITY_BATCH files (or the
# batch size given after the target), each from one folder; unity_groups.py keeps files that
# define the same file-local name apart.
# It runs over the globbed list, so new files join without edits, and again whenever a
# source changes, so a new helper name never meets its twin in one batch.
if(VALDRAKE_UNITY)
    find_package(Python3 COMPONENTS Interpreter)
    if(NOT Python3_Interpreter_FOUND)
        message(WARNING "VALDRAKE_UNITY needs Python 3 to form its batches; building file by file")
    endif()
endif()

function(valdrake_unity_by_folder target)
    if(NOT VALDRAKE_UNITY OR NOT Python3_Interpreter_FOUND)
        return()
    endif()
    set(batch ${VALDRAKE_UNITY_BATCH})
    if(ARGC GREATER 1)
        set(batch ${ARGV1})
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(listed "")
    foreach(src IN LISTS sources)
        if(src MATCHES "\\.cpp$")
            cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE abs)
            string(APPEND listed "${abs}\n")
        endif()
    endforeach()
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity_sources.txt)
    set(group_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity_groups.txt)
    file(WRITE ${list_file} "${listed}")
    execute_process(
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py ${batch}
                ${list_file} ${group_file}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(WARNING "Unity batches for ${target} failed (${result}); building it file by file")
        return()
    endif()
    file(STRINGS ${group_file} rows)
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 0 src)
        list(GET fields 1 group)
        set_source_files_properties(${src} TARGET_DIRECTORY ${target}
            PROPERTIES UNITY_GROUP "${target}_${group}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py
        ${PROJECT_SOURCE_DIR}/Tools/Shared/tool_files.py)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # A test fixture in an anonymous namespace is fine in its own file; GCC only warns about it
    # once the file is included into a batch.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# Precompiles the standard headers (and any given) for target.
function(valdrake_precompile target)
    if(VALDRAKE_PCH)
        target_precompile_headers(${target} PRIVATE ${VALDRAKE_PCH_HEADERS} ${ARGN})
    endif()
endfunction()

# Every test is a process of its own, and with the sanitizers most of its start goes to the
# loader patching the plug-in's million relative relocations; packed ones apply far faster.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VALDRAKE_HAS_PACKED_RELOCS)
if(VALDRAKE_HAS_PACKED_RELOCS)
    add_link_options("-Wl,-z,pack-relative-relocs")
endif()
