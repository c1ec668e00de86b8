# Cross-builds Varnoke for 64-bit Windows with Debian's mingw-w64 compilers,
# the -posix flavour (C++ threads through winpthread). Everything is linked
# statically, so that the programs need no DLL beside them; the tests run
# under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VARNOKE_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VARNOKE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNOKE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNOKE_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${VARNOKE_MINGW_TRIPLE}-objdump)

# Look for Windows libraries and headers in the mingw-w64 tree only, never in
# the build machine's own; programs (code generators, pkg-config) are the
# build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNOKE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside each .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Runs the Windows programs (the tests, gtest_discover_tests) under Wine. The
# build replaces it with its own wrapper, which keeps Wine in the build's own
# prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
