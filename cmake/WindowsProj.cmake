# SQLite and PROJ for the Windows build (included by WindowsDeps.cmake, whose
# cache_home and deps it uses). They take most of the build's time: their two
# libraries are kept in the user's cache folder, under a key made of the
# bundle's checksum, the compilers and their flags, the build type and this
# file, and taken from there by the next fresh build with the same key.
option(VARNOKE_CACHE_PROJ "Keep the Windows build's PROJ and SQLite in the user's cache folder" ON)
file(READ ${CMAKE_CURRENT_LIST_FILE} this_file)
string(SHA256 proj_key "${VARNOKE_BUNDLE_SHA512}|${CMAKE_C_COMPILER_VERSION}|${CMAKE_C_FLAGS}|\
${CMAKE_CXX_COMPILER_VERSION}|${CMAKE_CXX_FLAGS}|${CMAKE_BUILD_TYPE}|${this_file}")
string(SUBSTRING ${proj_key} 0 16 proj_key)
set(proj_cache ${cache_home}/varnoke/proj-${VARNOKE_BUNDLE_VERSION}-mingw-${proj_key})
set(proj_src ${deps}/libproj/proj/src)
set(proj_includes ${proj_src} ${deps}/libproj/proj/include)

if(VARNOKE_CACHE_PROJ AND EXISTS ${proj_cache}/libvarnoke_proj_lib.a
   AND EXISTS ${proj_cache}/libvarnoke_sqlite.a)
    message(STATUS "PROJ and SQLite from ${proj_cache}")
    add_library(varnoke_sqlite STATIC IMPORTED GLOBAL)
    set_target_properties(varnoke_sqlite PROPERTIES
        IMPORTED_LOCATION ${proj_cache}/libvarnoke_sqlite.a
        INTERFACE_INCLUDE_DIRECTORIES ${deps}/libsqlite/sqlite)
    add_library(varnoke_proj_lib STATIC IMPORTED GLOBAL)
    set_target_properties(varnoke_proj_lib PROPERTIES
        IMPORTED_LOCATION ${proj_cache}/libvarnoke_proj_lib.a
        INTERFACE_INCLUDE_DIRECTORIES "${proj_includes}"
        INTERFACE_COMPILE_DEFINITIONS PROJ_DLL=
        INTERFACE_LINK_LIBRARIES "varnoke_sqlite;shell32;ole32")
else()
    # SQLite first: its one large file takes the longest, so it starts first.
    add_library(varnoke_sqlite STATIC ${deps}/libsqlite/sqlite/sqlite3.c)
    target_include_directories(varnoke_sqlite SYSTEM PUBLIC ${deps}/libsqlite/sqlite)
    target_compile_definitions(varnoke_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
                                                      SQLITE_DEFAULT_MEMSTATUS=0)
    target_compile_options(varnoke_sqlite PRIVATE -w -g0)

    # PROJ: every library source (src/apps/ left out), C++17 as PROJ is written.
    file(GLOB proj_sources CONFIGURE_DEPENDS ${proj_src}/*.c ${proj_src}/*.cpp ${proj_src}/*/*.cpp
                                              ${proj_src}/*/*/*.cpp)
    list(LENGTH proj_sources proj_count)
    if(proj_count LESS 200)
        message(FATAL_ERROR "Only ${proj_count} PROJ sources in ${proj_src}")
    endif()
    # The configuration header PROJ's own build would write.
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/third_party/proj_config/proj_config.h
         CONTENT "#define HAVE_LOCALECONV 1\n#define HAVE_STRERROR 1\n#define PACKAGE \"proj\"\n\
#define PACKAGE_NAME \"PROJ\"\n#define PACKAGE_VERSION \"9.5.1\"\n\
#define PACKAGE_STRING \"PROJ 9.5.1\"\n")
    add_library(varnoke_proj_lib STATIC ${proj_sources})
    target_include_directories(varnoke_proj_lib
        PRIVATE ${PROJECT_BINARY_DIR}/third_party/proj_config SYSTEM PUBLIC ${proj_includes})
    # A static PROJ exports nothing; NOMINMAX keeps windows.h's min and max
    # out of its std::min and std::max.
    target_compile_definitions(varnoke_proj_lib PRIVATE NOMINMAX _USE_MATH_DEFINES PUBLIC PROJ_DLL=)
    target_compile_options(varnoke_proj_lib PRIVATE -w -g0)
    set_target_properties(varnoke_proj_lib PROPERTIES CXX_STANDARD 17 CXX_EXTENSIONS OFF)
    target_link_libraries(varnoke_proj_lib PUBLIC varnoke_sqlite shell32 ole32)
    add_dependencies(varnoke_proj_lib varnoke_sqlite)
    if(VARNOKE_CACHE_PROJ)
        add_custom_command(TARGET varnoke_proj_lib POST_BUILD
            COMMAND ${CMAKE_COMMAND} -DCACHE=${proj_cache}
                    "-DFILES=$<TARGET_FILE:varnoke_sqlite>;$<TARGET_FILE:varnoke_proj_lib>"
                    -P ${CMAKE_CURRENT_LIST_DIR}/StoreInCache.cmake
            VERBATIM)
    endif()
endif()
