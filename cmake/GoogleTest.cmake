# GoogleTest: Debian's libgtest-dev natively; for mingw, built from the
# sources that Debian's googletest package installs under /usr/src.
if(CMAKE_CROSSCOMPILING)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  add_library(qv_gtest_main INTERFACE)
  target_link_libraries(qv_gtest_main INTERFACE gmock gtest_main)
else()
  find_package(GTest REQUIRED)
  add_library(qv_gtest_main INTERFACE)
  target_link_libraries(qv_gtest_main INTERFACE GTest::gmock GTest::gtest_main)
endif()
