# Cross-compiling for 32-bit Windows with mingw-w64 (Debian's
# g++-mingw-w64-i686-posix):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DBUILD_TESTING=OFF \
#         -S . -B build/win32 && cmake --build build/win32
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ORDNAMES_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
