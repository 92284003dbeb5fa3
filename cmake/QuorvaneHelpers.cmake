# Shared build rules for every area of the project.

# Adds every direct subfolder of DIR that holds a CMakeLists.txt, in name order.
function(qv_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

add_library(qv_warnings INTERFACE)
target_compile_options(qv_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QV_FUZZ)
  # Every library a fuzz target links is instrumented for the fuzzer's coverage.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Unicode Win32 API everywhere; Windows 7 is the oldest system we support.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  # Statically linked: nothing but system DLLs is needed beside our programs.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# Where unit-test executables write their results (read by scripts/test).
set(QV_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)

# qv_add_unit_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# A GoogleTest executable, registered with CTest. In the win64 build CTest runs
# it under Wine (the cross-compiling emulator set by the toolchain file).
function(qv_add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qv_gtest_main qv_warnings)
  set(xml ${QV_TEST_RESULTS}/${name}.xml)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set(xml "Z:${xml}")  # Wine maps the Linux root to drive Z:
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:${xml}
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
