# Cross-compiling for 64-bit Windows with Debian's mingw-w64, for the shell extension
# libraries and their test hosts. The posix thread model has std::mutex; it is linked
# statically, so the libraries need no runtime DLLs of the compiler.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PELM_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PELM_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PELM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
