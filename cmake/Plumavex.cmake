# Shared helpers for the project's CMake files.

set(PLUMAVEX_WARNINGS -Wall -Wextra)
# GCC 12's libstdc++ at -O3 reports string and vector copies it cannot prove
# in bounds (known false positives, fixed in later releases).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND PLUMAVEX_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overread)
endif()

# plumavex_library(NAME DIR [DEPS ...]): a static library of every .cpp in DIR
# (not its subfolders: each is a library of its own), public headers found
# from the repository root.
function(plumavex_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:include/plumavex>)
  target_compile_options(${name} PRIVATE ${PLUMAVEX_WARNINGS})
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# plumavex_test(NAME [DEPS ...]): one GoogleTest binary of every .cpp in the
# calling directory, registered with CTest.
function(plumavex_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()  # an area whose tests have not landed yet
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${PLUMAVEX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} pv_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PLUMAVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PLUMAVEX_CORPUS_DIR="${PROJECT_SOURCE_DIR}/tests/corpus"
    PLUMAVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
