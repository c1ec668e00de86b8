# Read by cpack once for each generator of a Windows build's packages: the
# setup program takes the zip's name with "-setup" (varnoke-1.0.0-win64-setup.exe
# beside varnoke-1.0.0-win64.zip).
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
