# Build helpers shared by every folder of the tree.

set(HORIZEL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
                     -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)

# Adds the folders that hold a CMakeLists.txt, in the order given.
function(horizel_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every direct sub-folder that holds a CMakeLists.txt. The listing is checked
# again at every build, so a folder that arrives with a merge joins without a
# hand-run configure.
function(horizel_add_all_subdirs)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Drops the listed sources that do not exist (yet), with a warning, so that one
# folder's unfinished list never stops the rest of the tree from configuring.
function(horizel_existing_sources out)
  set(kept)
  foreach(src IN LISTS ARGN)
    if(IS_ABSOLUTE ${src})
      set(path ${src})
    else()
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(EXISTS ${path} OR src MATCHES "^\\$<" OR src MATCHES "_autogen")
      list(APPEND kept ${src})
    else()
      message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}: source ${src} does not exist; left out")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Turns on the project's warnings for a target.
function(horizel_warnings target)
  target_compile_options(${target} PRIVATE ${HORIZEL_WARNINGS})
endfunction()

# horizel_add_library(NAME [STATIC|SHARED] SOURCES ... LIBS ... [INCLUDE dir])
# The include folder defaults to the parent of the library's folder, so that
# headers are included as "folder/header.h".
function(horizel_add_library name)
  cmake_parse_arguments(ARG "SHARED" "INCLUDE" "SOURCES;LIBS" ${ARGN})
  horizel_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  if(NOT ARG_INCLUDE)
    get_filename_component(ARG_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  endif()
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  horizel_warnings(${name})
endfunction()

# horizel_add_test(NAME SOURCES ... LIBS ... [TIMEOUT seconds])
# One GoogleTest executable, run by CTest as one test: all its cases in one process,
# each case with its own temporary home, program folder and settings (see
# tests/support, which also points HORIZEL_DATA_DIR and HORIZEL_BIN_DIR (the tests'
# program folder) into this build tree). Run one case by hand with --gtest_filter.
function(horizel_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  horizel_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} horizel_test_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  horizel_warnings(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                       ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

# horizel_add_bench(NAME SOURCES ... LIBS ...)
# A Google Benchmark executable; CTest runs it once, briefly, so it cannot rot.
function(horizel_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  horizel_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  horizel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.01)
  set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HORIZEL_DATA_DIR=${HORIZEL_DATA_BUILD_DIR};HORIZEL_BIN_DIR=${HORIZEL_TEST_BIN_DIR}")
endfunction()

# horizel_link_for_tests(PATH ...)
# Links each PATH of bin/ (relative to it) into the tests' program folder, where the
# tests and benchmarks look for it. A link may point at a program not built yet.
function(horizel_link_for_tests)
  foreach(relative IN LISTS ARGN)
    set(link ${HORIZEL_TEST_BIN_DIR}/${relative})
    get_filename_component(folder ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${CMAKE_BINARY_DIR}/bin/${relative} ${link} SYMBOLIC)
  endforeach()
endfunction()

# horizel_add_driver(NAME [TEST_ONLY] SOURCES ... LIBS ...)
# A rotator driver program: built into TelescopeDrivers/ beside the other programs, where
# the host looks for it, and seen by the tests through a link. A TEST_ONLY driver (a fake
# the tests script) is built into the tests' folder alone, so that it is never offered to
# a user choosing a driver.
function(horizel_add_driver name)
  cmake_parse_arguments(ARG "TEST_ONLY" "" "SOURCES;LIBS" ${ARGN})
  horizel_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_TEST_ONLY)
    set_target_properties(${name} PROPERTIES
                          RUNTIME_OUTPUT_DIRECTORY ${HORIZEL_TEST_BIN_DIR}/TelescopeDrivers)
  else()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HORIZEL_DRIVER_DIR})
    horizel_link_for_tests(TelescopeDrivers/${name})
    set_property(GLOBAL APPEND PROPERTY HORIZEL_USER_DRIVERS ${name})
  endif()
  horizel_warnings(${name})
endfunction()

# horizel_add_programs_target(NAME TARGET ...)
# A target that builds what a user runs: the listed targets and every driver a user may
# choose (the test-only ones left out), and nothing the tests or benchmarks alone need.
function(horizel_add_programs_target name)
  get_property(drivers GLOBAL PROPERTY HORIZEL_USER_DRIVERS)
  add_custom_target(${name})
  add_dependencies(${name} ${ARGN} ${drivers})
endfunction()
