# Cross-compiling for 32-bit Windows with mingw-w64. These machines cannot run
# x86 programs, so this build makes the deliverables only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QV_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
