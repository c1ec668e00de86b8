# The Windows packages, made by the `package` target of a Windows build with
# Debian's makensis and zip:
#   varnoke-<version>-win64-setup.exe  a setup program (NSIS, from NSIS.template.in)
#   varnoke-<version>-win64.zip        the same folder to unpack and run
# Both hold one flat folder: the programs, proj.db beside them (where PROJ
# finds it), Varnoke's LICENSE, the licences of what is linked into the
# programs, the readme (docs/windows.md with the README's quick start and
# dialog steps) and the manual pages as text. Only what this file
# installs, the component "windows", goes into them: the Linux install rules
# of the other folders (desktop entry, icons, compressed manual pages) stay
# out of the packages.
#
# It also gives both programs their version resource, and varnoke-convert
# its icon and manifest.

include(${CMAKE_CURRENT_LIST_DIR}/Notice.cmake)
set(VARNOKE_WINDOWS_COMPONENT windows)
set(VARNOKE_RES_DIR ${PROJECT_SOURCE_DIR}/res)

set(VARNOKE_DEBIAN_DOC_DIR /usr/share/doc CACHE PATH
    "Where Debian's packages keep their copyright files: the licences of the toolchain's runtime")

# varnoke_version_resource(TARGET DESCRIPTION): configures res/version.rc.in
# for TARGET's .exe into a folder of its own, which the .rc file of TARGET
# reaches through its include path (#include "version.rc").
function(varnoke_version_resource target description)
    set(VARNOKE_RC_NAME ${target})
    set(VARNOKE_RC_FILE_NAME ${target}.exe)
    set(VARNOKE_RC_DESCRIPTION ${description})
    set(folder ${PROJECT_BINARY_DIR}/res/${target})
    configure_file(${VARNOKE_RES_DIR}/version.rc.in ${folder}/version.rc @ONLY)
    target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${folder}>)
endfunction()

# varnoke_windows_text(SOURCE NAME [DESTINATION]): installs the text file
# SOURCE as NAME with CR LF line ends, for Notepad and the like.
function(varnoke_windows_text source name)
    set(destination .)
    if(ARGC GREATER 2)
        set(destination ${ARGV2})
    endif()
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    set(written ${PROJECT_BINARY_DIR}/windows/${destination}/${name})
    file(WRITE ${written} "${text}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    install(FILES ${written} DESTINATION ${destination} COMPONENT ${VARNOKE_WINDOWS_COMPONENT})
endfunction()

# The programs, with their resources.
set(programs)
if(TARGET varnoke-convert)
    target_sources(varnoke-convert PRIVATE ${VARNOKE_RES_DIR}/varnoke-convert.rc)
    varnoke_version_resource(varnoke-convert "Varnoke command-line converter")
    list(APPEND programs varnoke-convert)
endif()
if(TARGET varnoke)
    varnoke_version_resource(varnoke "Varnoke")
    list(APPEND programs varnoke)
endif()
if(programs)
    install(TARGETS ${programs} RUNTIME DESTINATION . COMPONENT ${VARNOKE_WINDOWS_COMPONENT})
endif()

# PROJ's database, beside the programs as in the build tree (WindowsDeps.cmake).
install(FILES ${VARNOKE_PROJ_DB} DESTINATION . COMPONENT ${VARNOKE_WINDOWS_COMPONENT})

# The bundle's licence and PROJ's, taken from the bundle once.
set(bundle_licences ${PROJECT_BINARY_DIR}/third_party/licences)
set(bundle_files package/LICENSE package/deps/libproj/proj/COPYING)
foreach(file IN LISTS bundle_files)
    if(NOT EXISTS ${bundle_licences}/${file})
        file(ARCHIVE_EXTRACT INPUT "${VARNOKE_BUNDLE}" DESTINATION ${bundle_licences}
             PATTERNS ${bundle_files})
        break()
    endif()
endforeach()

# The readme: docs/windows.md, with the sections of the README it names, as
# text with a byte-order mark and CR LF line ends (tools/windows-readme).
set(windows_readme ${PROJECT_BINARY_DIR}/windows/README.txt)
add_custom_command(
    OUTPUT ${windows_readme}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/windows
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/windows-readme ${PROJECT_SOURCE_DIR}/docs/windows.md
            ${PROJECT_SOURCE_DIR}/README.md ${windows_readme}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/windows-readme ${PROJECT_SOURCE_DIR}/docs/windows.md
            ${PROJECT_SOURCE_DIR}/README.md
    COMMENT "Writing the Windows readme"
    VERBATIM)
add_custom_target(windows-readme ALL DEPENDS ${windows_readme})
install(FILES ${windows_readme} DESTINATION . COMPONENT ${VARNOKE_WINDOWS_COMPONENT})

# The texts: Varnoke's licence and manual pages, then in licenses\
# the licence of each part linked into the programs, taken from the file
# that comes with it: the bundle's for what the bundle supplies, Debian's
# copyright file for the rest.
varnoke_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
get_property(manual_texts GLOBAL PROPERTY VARNOKE_MANUAL_TEXTS)
foreach(text IN LISTS manual_texts)
    get_filename_component(page ${text} NAME_WE) # varnoke-convert.1.txt: varnoke-convert
    install(FILES ${text} DESTINATION . RENAME ${page}.txt COMPONENT ${VARNOKE_WINDOWS_COMPONENT})
endforeach()

set(licences
    # NAME in licenses\    SOURCE
    "PROJ.txt"             "${bundle_licences}/package/deps/libproj/proj/COPYING"
    "gdal-async.txt"       "${bundle_licences}/package/LICENSE"
    "shapelib.txt"         "${VARNOKE_DEBIAN_DOC_DIR}/libshp-dev/copyright"
    "SQLite.txt"           "${VARNOKE_DEBIAN_DOC_DIR}/libsqlite3-dev/copyright"
    "CLI11.txt"            "${VARNOKE_DEBIAN_DOC_DIR}/libcli11-dev/copyright"
    # uchardet is offered under MPL 1.1, GPL 2.0 or LGPL 2.1; it is taken
    # under the MPL 1.1, the text its source ships.
    "uchardet.txt"         "${VARNOKE_UCHARDET_LICENSE}"
    # The engine's character set tables are written from ICU's data at build time.
    "ICU.txt"              "${VARNOKE_DEBIAN_DOC_DIR}/libicu-dev/copyright"
    "mingw-w64.txt"        "${VARNOKE_DEBIAN_DOC_DIR}/mingw-w64-x86-64-dev/copyright"
    "gcc-runtime.txt"      "${VARNOKE_DEBIAN_DOC_DIR}/gcc-mingw-w64-base/copyright")
while(licences)
    list(POP_FRONT licences name source)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "No licence text for licenses/${name}: ${source} is missing")
    endif()
    varnoke_windows_text(${source} ${name} licenses)
endwhile()

# The packages.
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME varnoke)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${VARNOKE_VENDOR})
set(CPACK_VARNOKE_LEGAL_COPYRIGHT "Copyright (c) ${VARNOKE_COPYRIGHT}")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Varnoke)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Varnoke)
# One component, installed as a whole (no component pages in the setup program).
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};${VARNOKE_WINDOWS_COMPONENT};/")
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_PACKAGE_NAME Varnoke)
set(CPACK_NSIS_DISPLAY_NAME Varnoke)
set(CPACK_NSIS_MUI_ICON ${VARNOKE_RES_DIR}/icon/varnoke.ico)
set(CPACK_NSIS_MUI_UNIICON ${VARNOKE_RES_DIR}/icon/varnoke.ico)
set(CPACK_VARNOKE_NSIS_DIR ${CMAKE_CURRENT_LIST_DIR}) # NSISPath.nsh
# The setup program is named ...-setup.exe, which CPack sets per generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsGenerators.cmake)
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}) # NSIS.template.in

include(CPack)
