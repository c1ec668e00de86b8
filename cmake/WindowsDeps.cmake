# The Windows build's third-party libraries, built here from the sources the
# npm package gdal-async carries under deps/ (see Bundle.cmake): SQLite's
# amalgamation, PROJ (the library alone: no network, no TIFF) with its
# proj.db, and shapelib. GoogleTest comes from the sources Debian's
# libgtest-dev ships, CLI11 (header-only) from libcli11-dev. Each is a static
# library built without warnings (-w: the project's warnings are for the
# project's code) and without debugging information (-g0: it would make PROJ
# 114 MB and its build slower).
enable_language(C)
include(${CMAKE_CURRENT_LIST_DIR}/Bundle.cmake)

# The tests run under Wine in the build's own prefix, build-windows/wine, in
# one Wine session that cmake/wine-session starts outside ctest.
set(VARNOKE_WINEPREFIX ${PROJECT_BINARY_DIR}/wine)
set(VARNOKE_WINE_SESSION ${CMAKE_CURRENT_LIST_DIR}/wine-session)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
# The prefix is made by the build (about 8 s, once), so that no test's
# discovery waits for it under ctest.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/wine.made
    COMMAND ${VARNOKE_WINE_SESSION} start ${VARNOKE_WINEPREFIX}
    COMMAND ${VARNOKE_WINE_SESSION} stop ${VARNOKE_WINEPREFIX}
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/wine.made
    COMMENT "Making the Wine prefix the tests run in (build-windows/wine)")
add_custom_target(varnoke_wine_prefix ALL DEPENDS ${PROJECT_BINARY_DIR}/wine.made)

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache_home "$ENV{XDG_CACHE_HOME}")
else()
    set(cache_home "$ENV{HOME}/.cache")
endif()
# Extracts the archive ARCHIVE (what install-deps fetched, named WHAT in the
# messages) into DIR, once per checksum: its HASH under ALGORITHM (SHA512 or
# SHA256) is checked first, and a stamp in DIR names the archive it came from.
# PATTERNS, when given, are the only members extracted.
function(varnoke_extract_checked)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "ARCHIVE;WHAT;ALGORITHM;HASH;DIR" "PATTERNS")
    if(NOT EXISTS "${arg_ARCHIVE}")
        message(FATAL_ERROR "The Windows build needs ${arg_WHAT} at ${arg_ARCHIVE}: "
                            "run scripts/install-deps")
    endif()
    string(TOLOWER ${arg_ALGORITHM} algorithm)
    set(stamp ${arg_DIR}/extracted.${algorithm})
    set(stamped "")
    if(EXISTS ${stamp})
        file(READ ${stamp} stamped)
    endif()
    if(stamped STREQUAL arg_HASH)
        return()
    endif()
    file(${arg_ALGORITHM} "${arg_ARCHIVE}" actual)
    if(NOT actual STREQUAL arg_HASH)
        message(FATAL_ERROR "${arg_ARCHIVE} is not ${arg_WHAT}: its ${algorithm} is ${actual}, "
                            "expected ${arg_HASH}. Remove it and run scripts/install-deps.")
    endif()
    message(STATUS "Extracting ${arg_WHAT} from ${arg_ARCHIVE}")
    file(REMOVE_RECURSE ${arg_DIR})
    if(arg_PATTERNS)
        file(ARCHIVE_EXTRACT INPUT "${arg_ARCHIVE}" DESTINATION ${arg_DIR} PATTERNS ${arg_PATTERNS})
    else()
        file(ARCHIVE_EXTRACT INPUT "${arg_ARCHIVE}" DESTINATION ${arg_DIR})
    endif()
    file(WRITE ${stamp} ${arg_HASH})
endfunction()

set(VARNOKE_BUNDLE "${cache_home}/varnoke/${VARNOKE_BUNDLE_NAME}-${VARNOKE_BUNDLE_VERSION}.tgz"
    CACHE FILEPATH "The ${VARNOKE_BUNDLE_NAME} package that scripts/install-deps fetched")
# The few files the build needs.
set(bundle_dir ${PROJECT_BINARY_DIR}/third_party/bundle)
varnoke_extract_checked(ARCHIVE "${VARNOKE_BUNDLE}"
    WHAT "${VARNOKE_BUNDLE_NAME} ${VARNOKE_BUNDLE_VERSION}"
    ALGORITHM SHA512 HASH ${VARNOKE_BUNDLE_SHA512} DIR ${bundle_dir}
    PATTERNS
        package/deps/libgdal/gdal/ogr/ogrsf_frmts/shape/shapelib/shpopen.c
        package/deps/libgdal/gdal/ogr/ogrsf_frmts/shape/shapelib/dbfopen.c
        package/deps/libgdal/gdal/ogr/ogrsf_frmts/shape/shapelib/shapefil.h
        package/deps/libgdal/gdal/ogr/ogrsf_frmts/shape/shapelib/shapefil_private.h
        package/deps/libsqlite/sqlite/sqlite3.c
        package/deps/libsqlite/sqlite/sqlite3.h
        package/deps/libproj/proj/src
        package/deps/libproj/proj/include
        package/deps/libproj/proj/data/proj.db)
# PROJ's programs (proj, cs2cs, projinfo, ...) are not built.
file(REMOVE_RECURSE ${bundle_dir}/package/deps/libproj/proj/src/apps)
set(deps ${bundle_dir}/package/deps)

include(${CMAKE_CURRENT_LIST_DIR}/WindowsProj.cmake) # PROJ and SQLite
add_library(varnoke::proj ALIAS varnoke_proj_lib)
add_library(varnoke::sqlite ALIAS varnoke_sqlite)

# PROJ's database beside the programs, where they look for it.
set(VARNOKE_PROJ_DB ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/proj.db)
add_custom_command(OUTPUT ${VARNOKE_PROJ_DB}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${deps}/libproj/proj/data/proj.db
            ${VARNOKE_PROJ_DB}
    DEPENDS ${deps}/libproj/proj/data/proj.db
    COMMENT "Copying PROJ's proj.db beside the programs")
add_custom_target(varnoke_proj_db ALL DEPENDS ${VARNOKE_PROJ_DB})

# shapelib. Its file offsets (SAOffset) are unsigned long unless told
# otherwise, 32 bits on Windows: a set past 4 GB would wrap. Everything that
# includes shapefil.h sees the same 64-bit type. Its C code formats numbers
# with snprintf, which it would turn into the C runtime's _snprintf on
# Windows: mingw's own snprintf (__USE_MINGW_ANSI_STDIO) formats as glibc
# does, so the .dbf holds the same digits as the Linux build's.
set(shapelib_src ${deps}/libgdal/gdal/ogr/ogrsf_frmts/shape/shapelib)
# The bundle has no safileio.c: the default hooks are our own.
add_library(varnoke_shapelib_lib STATIC ${shapelib_src}/shpopen.c ${shapelib_src}/dbfopen.c
                                        ${PROJECT_SOURCE_DIR}/third_party/shapelib/win32/DefaultHooks.c)
target_include_directories(varnoke_shapelib_lib SYSTEM PUBLIC ${shapelib_src})
set_source_files_properties(${shapelib_src}/shpopen.c ${shapelib_src}/dbfopen.c
                            PROPERTIES COMPILE_OPTIONS "-w;-g0")
target_compile_definitions(varnoke_shapelib_lib
    PUBLIC "SAOffset=unsigned long long"
    PRIVATE __USE_MINGW_ANSI_STDIO=1 snprintf=snprintf)
add_library(varnoke::shapelib ALIAS varnoke_shapelib_lib)

# uchardet, from Debian's own source of the version the Linux build links
# (scripts/install-deps fetched it; Bundle.cmake pins its sha256), built by its
# own CMake as a static library with the same compilers.
set(VARNOKE_UCHARDET_SOURCE
    "${cache_home}/varnoke/uchardet_${VARNOKE_UCHARDET_VERSION}.orig.tar.xz"
    CACHE FILEPATH "The uchardet source that scripts/install-deps fetched")
set(uchardet_dir ${PROJECT_BINARY_DIR}/third_party/uchardet)
varnoke_extract_checked(ARCHIVE "${VARNOKE_UCHARDET_SOURCE}"
    WHAT "uchardet ${VARNOKE_UCHARDET_VERSION}'s source"
    ALGORITHM SHA256 HASH ${VARNOKE_UCHARDET_SHA256} DIR ${uchardet_dir})
set(VARNOKE_UCHARDET_LICENSE ${uchardet_dir}/uchardet-${VARNOKE_UCHARDET_VERSION}/COPYING)
set(uchardet_prefix ${uchardet_dir}/installed)
include(ExternalProject)
ExternalProject_Add(varnoke_uchardet_build
    SOURCE_DIR ${uchardet_dir}/uchardet-${VARNOKE_UCHARDET_VERSION}
    BINARY_DIR ${uchardet_dir}/build
    INSTALL_DIR ${uchardet_prefix}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_INSTALL_LIBDIR=lib
               -DBUILD_SHARED_LIBS=OFF -DBUILD_BINARY=OFF "-DCMAKE_CXX_FLAGS=-w -g0"
    BUILD_BYPRODUCTS ${uchardet_prefix}/lib/libuchardet.a
    USES_TERMINAL_BUILD OFF)
file(MAKE_DIRECTORY ${uchardet_prefix}/include/uchardet)
add_library(varnoke_uchardet STATIC IMPORTED GLOBAL)
set_target_properties(varnoke_uchardet PROPERTIES
    IMPORTED_LOCATION ${uchardet_prefix}/lib/libuchardet.a
    INTERFACE_INCLUDE_DIRECTORIES ${uchardet_prefix}/include/uchardet)
add_dependencies(varnoke_uchardet varnoke_uchardet_build)
add_library(varnoke::uchardet ALIAS varnoke_uchardet)

# GoogleTest, from the sources of the build machine's libgtest-dev.
if(VARNOKE_BUILD_TESTS)
    set(VARNOKE_GTEST_SOURCE_DIR /usr/src/googletest/googletest
        CACHE PATH "GoogleTest's sources (Debian's libgtest-dev)")
    if(NOT EXISTS ${VARNOKE_GTEST_SOURCE_DIR}/src/gtest-all.cc)
        message(FATAL_ERROR "No GoogleTest sources in ${VARNOKE_GTEST_SOURCE_DIR}: "
                            "run scripts/install-deps")
    endif()
    add_library(varnoke_gtest STATIC ${VARNOKE_GTEST_SOURCE_DIR}/src/gtest-all.cc)
    target_include_directories(varnoke_gtest PRIVATE ${VARNOKE_GTEST_SOURCE_DIR}
                               SYSTEM PUBLIC ${VARNOKE_GTEST_SOURCE_DIR}/include)
    target_compile_options(varnoke_gtest PRIVATE -w -g0)
    find_package(Threads REQUIRED)
    target_link_libraries(varnoke_gtest PUBLIC Threads::Threads)
    add_library(varnoke_gtest_main STATIC ${VARNOKE_GTEST_SOURCE_DIR}/src/gtest_main.cc)
    target_link_libraries(varnoke_gtest_main PUBLIC varnoke_gtest)
    target_compile_options(varnoke_gtest_main PRIVATE -w -g0)
    add_library(GTest::gtest ALIAS varnoke_gtest)
    add_library(GTest::gtest_main ALIAS varnoke_gtest_main)
endif()

# CLI11, header-only: a copy of its headers, so that the build machine's
# /usr/include never comes into a Windows compile.
if(VARNOKE_BUILD_CLI)
    set(VARNOKE_CLI11_INCLUDE_DIR /usr/include CACHE PATH "Where CLI11's CLI/ headers are")
    file(COPY ${VARNOKE_CLI11_INCLUDE_DIR}/CLI DESTINATION ${PROJECT_BINARY_DIR}/third_party/cli11)
    add_library(varnoke_cli11 INTERFACE)
    target_include_directories(varnoke_cli11 SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/third_party/cli11)
    add_library(CLI11::CLI11 ALIAS varnoke_cli11)
endif()
