# The third-party libraries under one target name each, whatever the
# platform, so that engine/, cli/ and tests/ link the same names:
#   varnoke::shapelib  shapelib
#   varnoke::proj      PROJ (for the converter's --crs)
#   varnoke::sqlite    SQLite (the converter reads PROJ's proj.db)
#   varnoke::uchardet  uchardet (the character-set detector)
#   GTest::gtest, GTest::gtest_main, CLI11::CLI11
# On Linux they are Debian's; on Windows they are built from the sources of
# the package named in Bundle.cmake and uchardet from Debian's own source
# (see WindowsDeps.cmake).
if(VARNOKE_PLATFORM STREQUAL "win32")
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsDeps.cmake)
    return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(shapelib REQUIRED IMPORTED_TARGET GLOBAL shapelib)
add_library(varnoke::shapelib ALIAS PkgConfig::shapelib)
pkg_check_modules(uchardet REQUIRED IMPORTED_TARGET GLOBAL uchardet)
add_library(varnoke::uchardet ALIAS PkgConfig::uchardet)
if(VARNOKE_BUILD_CLI)
    pkg_check_modules(proj REQUIRED IMPORTED_TARGET GLOBAL proj)
    add_library(varnoke::proj ALIAS PkgConfig::proj)
    pkg_check_modules(sqlite3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
    add_library(varnoke::sqlite ALIAS PkgConfig::sqlite3)
    find_package(CLI11 CONFIG REQUIRED GLOBAL)
endif()
if(VARNOKE_BUILD_TESTS OR VARNOKE_FUZZ)
    find_package(GTest REQUIRED GLOBAL)
endif()
