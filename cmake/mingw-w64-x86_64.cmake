# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads, so
# std::thread works). Programs link statically: each .exe runs on a clean
# Windows with no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(otdr_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${otdr_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${otdr_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${otdr_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${otdr_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and build-time helpers run under Wine; the wrapper gives them a
# private, quiet Wine prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
