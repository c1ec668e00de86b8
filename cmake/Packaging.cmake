# The Debian package and the files that only an installed Varnoke needs: the
# AppStream metadata, the copyright file and the changelog. `cpack` in the
# build folder writes varnoke_<version>_<arch>.deb, which installs under /usr;
# a plain `cmake --install` keeps CMAKE_INSTALL_PREFIX.

set(VARNOKE_PACKAGE_MAINTAINER "Varnoke developers <varnoke@example.org>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")
set(VARNOKE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VARNOKE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/varnoke) # not DOCDIR: that is named after the project

# Software centres find the program through its AppStream file, named after
# the desktop entry's id.
if(VARNOKE_BUILD_UI)
    install(FILES ${PROJECT_SOURCE_DIR}/res/org.varnoke.Varnoke.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT dialog)
endif()

# The copyright file in Debian's machine-readable format, its licence text
# taken from LICENSE: the notice line gives the Copyright field, the rest the
# License paragraph (each line indented by one space, a blank line as " .").
include(${CMAKE_CURRENT_LIST_DIR}/Notice.cmake)
string(REPLACE "\n\n" "\n.\n" text "${VARNOKE_LICENSE_BODY}")
string(REPLACE "\n" "\n " text "${text}")
set(VARNOKE_LICENSE_TEXT " ${text}")
configure_file(${VARNOKE_PACKAGING_DIR}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright
               @ONLY)

# The changelog, compressed as Debian wants it and reproducibly: -n keeps the
# file's name and time out of the archive.
find_program(GZIP gzip REQUIRED)
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
    OUTPUT ${changelog}
    COMMAND sh -c "\"$1\" -9n -c \"$2\" > \"$3\"" sh ${GZIP} ${VARNOKE_PACKAGING_DIR}/changelog
            ${changelog}
    DEPENDS ${VARNOKE_PACKAGING_DIR}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${changelog}
        DESTINATION ${VARNOKE_DOC_DIR})

# The package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnoke)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${VARNOKE_VENDOR})
set(CPACK_PACKAGE_CONTACT ${VARNOKE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert tab-separated point tables to ESRI shapefiles")
set(CPACK_PACKAGE_DESCRIPTION [=[
Varnoke turns a tab-separated text table of point observations into an
ESRI Shapefile point layer that every GIS reads: the points (.shp), their
index (.shx), the dBASE attribute table (.dbf) with its code page (.cpg),
and a short log of the run.

The dialog program, varnoke, lists the table's columns: mark the X and Y
columns, say for each other one whether it is exported and as String,
Integer or Float, pick the output name and press OK. The command-line twin,
varnoke-convert, does the same conversion for scripts and batch work.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # varnoke_1.0.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VARNOKE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the binaries, by dpkg-shlibdeps: Qt, ICU, uchardet, shapelib,
# and PROJ with SQLite, which both programs link for the coordinate system.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
