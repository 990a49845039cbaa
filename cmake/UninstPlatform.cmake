# Cross build of uninst: static 64-bit Windows programs, tests on GoogleTest run under Wine.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601)
# uninst is handed out as one small program: optimised for size, and the tests run that code.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Os>)
# Resource scripts (the skin package and the icon) go through mingw's windres.
enable_language(RC)

# GoogleTest for mingw, built from Debian's googletest sources.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# LZMA SDK's C decoder, unpacked from Debian's 7zip source package by scripts/setup.sh.
set(LZMA_SDK_DIR ${CMAKE_SOURCE_DIR}/build/deps/lzma-sdk/C CACHE PATH "LZMA SDK C sources")

# Every test program runs through wine-run, which uses the throwaway prefix of this build and
# puts the program on a desktop of its own (scripts/wine-own-desktop.cpp says why).
set(WINE_PREFIX_DIR ${CMAKE_BINARY_DIR}/wineprefix)
add_executable(wine_own_desktop ${CMAKE_SOURCE_DIR}/scripts/wine-own-desktop.cpp)
set_target_properties(wine_own_desktop PROPERTIES OUTPUT_NAME wine-own-desktop
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_options(wine_own_desktop PRIVATE -Wall -Wextra)
target_link_options(wine_own_desktop PRIVATE -municode)
set(WINE_OWN_DESKTOP ${CMAKE_BINARY_DIR}/wine-own-desktop.exe)
set(RUN_IN_OWN_GROUP ${CMAKE_SOURCE_DIR}/scripts/tests/run-in-own-group.sh)
set(WINE_START_WATCH ${CMAKE_SOURCE_DIR}/scripts/wine-start-watch.py)
# Debian's Python starts in a tenth of a second, where a version manager's stand-in on the
# path may take a second of every test.
find_program(WINE_START_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT WINE_START_PYTHON)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(WINE_START_PYTHON ${Python3_EXECUTABLE})
endif()
# ctest's limit of a Windows test, and the bound of each step of its start (Wine's start, the
# desktop, the process, the program's start up to its tests): a hang there is reported, and the
# start made once more, well before the limit.
set(WINE_TEST_TIMEOUT 600)
set(WINE_START_BOUND_SECONDS 120)
math(EXPR wine_two_hung_starts "2 * ${WINE_START_BOUND_SECONDS}")
if(wine_two_hung_starts GREATER_EQUAL WINE_TEST_TIMEOUT)
    message(FATAL_ERROR "two hung starts must end well within the limit of a Windows test")
endif()
configure_file(${CMAKE_SOURCE_DIR}/scripts/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# The main of every test program: wine-own-desktop passes a test only when that main proved
# that the program's run finished (scripts/test-run-proof.h).
add_library(wine_test_main STATIC ${CMAKE_SOURCE_DIR}/scripts/wine-test-main.cpp
                                  ${CMAKE_SOURCE_DIR}/scripts/test-hang-watchdog.cpp
                                  ${CMAKE_SOURCE_DIR}/scripts/thread-frames.cpp
                                  ${CMAKE_SOURCE_DIR}/scripts/own-copy-run.cpp)
target_link_libraries(wine_test_main PUBLIC gmock ntdll)

# uninst_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [PARTS <part> <filter>...]
#                  [TIMEOUT <seconds>] [HANG_BOUND <seconds>])
# With PARTS, the program runs as one ctest test a part, <name>_<part>, each given the tests
# its GoogleTest filter names, one part after another; a last part, <name>_rest, runs every test
# no part names, so that none is left out. A part keeps far below the limit of a Windows test on
# a busy machine where the whole program would come near it.
# TIMEOUT is ctest's limit of the program (or of each part), that of a Windows test unless
# given. A test of the program that runs longer than HANG_BOUND, two thirds of the limit unless
# given, is a hang: the program reports it, with where each of its threads is, and ends
# (scripts/test-hang-watchdog.h).
function(uninst_add_gtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT;HANG_BOUND" "SOURCES;LIBS;PARTS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${WINE_TEST_TIMEOUT})
    endif()
    if(NOT ARG_HANG_BOUND)
        math(EXPR ARG_HANG_BOUND "${ARG_TIMEOUT} * 2 / 3")
    endif()
    if(NOT ARG_HANG_BOUND LESS ARG_TIMEOUT)
        message(FATAL_ERROR "${name}: HANG_BOUND must lie below TIMEOUT")
    endif()
    math(EXPR hang_bound_ms "${ARG_HANG_BOUND} * 1000")
    set(limits TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QUORVANE_TEST_HANG_BOUND_MS=${hang_bound_ms}")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE wine_test_main ${ARG_LIBS})
    if(NOT ARG_PARTS)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ${limits})
        return()
    endif()
    set(named "")
    while(ARG_PARTS)
        list(POP_FRONT ARG_PARTS part filter)
        add_test(NAME ${name}_${part} COMMAND ${name} --gtest_filter=${filter})
        string(APPEND named ":${filter}")
    endwhile()
    string(SUBSTRING "${named}" 1 -1 named)
    add_test(NAME ${name}_rest COMMAND ${name} --gtest_filter=-${named})
    get_property(parts DIRECTORY PROPERTY TESTS)
    list(FILTER parts INCLUDE REGEX "^${name}_")
    set_tests_properties(${parts} PROPERTIES ${limits} RESOURCE_LOCK ${name})
endfunction()

# uninst_pack_skin(<package> FORMAT 7z|zip FOLDER <folder> ENTRIES <entries...>
#                  DEPENDS <files...>)
# Packs the entries of a skin folder (the skin XML and its picture folders, relative to the
# folder) into a skin package with Debian's 7z or zip tool, at build time.
function(uninst_pack_skin package)
    cmake_parse_arguments(ARG "" "FORMAT;FOLDER" "ENTRIES;DEPENDS" ${ARGN})
    if(ARG_FORMAT STREQUAL "7z")
        find_program(SEVEN_ZIP 7z REQUIRED)
        set(pack_command ${SEVEN_ZIP} a -t7z -bd -bso0 -bsp0 -y ${package} ${ARG_ENTRIES})
    elseif(ARG_FORMAT STREQUAL "zip")
        find_program(ZIP_TOOL zip REQUIRED)
        set(pack_command ${ZIP_TOOL} -q -X -r ${package} ${ARG_ENTRIES})
    else()
        message(FATAL_ERROR "uninst_pack_skin: FORMAT must be 7z or zip")
    endif()
    get_filename_component(package_name ${package} NAME)
    get_filename_component(package_dir ${package} DIRECTORY)
    add_custom_command(
        OUTPUT ${package}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${package_dir}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${package}
        COMMAND ${pack_command}
        WORKING_DIRECTORY ${ARG_FOLDER}
        DEPENDS ${ARG_DEPENDS}
        COMMENT "Packing the skin package ${package_name}"
        VERBATIM)
endfunction()
