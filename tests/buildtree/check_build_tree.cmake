# Run by CTest as `cmake -DNINJA=... -DBUILD_DIR=... -DSOURCE_DIR=... -P check_build_tree.cmake`.

function(ninja_tool out)
  execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t ${ARGN}
                  OUTPUT_VARIABLE text RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ninja -t ${ARGN} failed: ${error}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

# Everything the programs target needs, built files and sources alike, and the commands
# that make them.
ninja_tool(inputs inputs horizel_programs)
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands horizel_programs
                OUTPUT_VARIABLE commands RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja -t commands horizel_programs failed")
endif()
set(failures)
foreach(wanted "-o bin/Horizel1" "-o bin/HL_Control_Point_1" "-o bin/Updater"
               "-o bin/libHLHelper.so" "-o bin/TelescopeDrivers/Serial_Axis_Driver"
               "-o bin/TelescopeDrivers/PstAxisDriver" "-o bin/TelescopeDrivers/LabJackAxisDriver"
               "-o bin/TelescopeDrivers/ASCOM_Axis_Driver" "UpdaterTrustedKeys.txt"
               "tools/make_sky_data" "tools/make_radio_sky" "share/horizel/Observer/default.obs")
  string(FIND "${commands}" "${wanted}" at)
  if(at EQUAL -1)
    list(APPEND failures "make run does not build ${wanted}")
  endif()
endforeach()
foreach(input IN LISTS inputs)
  if(input MATCHES "^(tests|bench|testbin)/" OR input MATCHES "^${SOURCE_DIR}/(tests|bench)/"
     OR input MATCHES "Fake_Axis_Driver")
    list(APPEND failures "make run builds ${input}, which only the tests or benchmarks need")
  endif()
endforeach()

# Where each program is built.
ninja_tool(outputs targets all)
foreach(line IN LISTS outputs)
  if(line MATCHES "^bin/([^:]*):")
    set(built ${CMAKE_MATCH_1})
    if(built MATCHES "(^|/)(dde_probe|Fake_Axis_Driver|test_|bench_)")
      list(APPEND failures "the test helper ${built} is built among the user's programs in bin/")
    endif()
  endif()
endforeach()
set(probe_found FALSE)
foreach(line IN LISTS outputs)
  if(line MATCHES "^testbin/dde_probe:")
    set(probe_found TRUE)
  endif()
endforeach()
if(NOT probe_found)
  list(APPEND failures "dde_probe is not built in testbin/, where the tests find their programs")
endif()

# The layers: the platform builds on the numbers library alone (no header from above it),
# and the number texts do not build on the checked readers that build on them.
file(GLOB_RECURSE platform_files ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
foreach(path IN LISTS platform_files)
  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    if(line MATCHES "\"([^\"]+)\"" AND NOT CMAKE_MATCH_1 MATCHES "^(platform|numbers)/")
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${path})
      list(APPEND failures "${shown} includes ${CMAKE_MATCH_1}, from a layer above the platform")
    endif()
  endforeach()
endforeach()
foreach(name NumberText.h NumberText.cpp)
  file(STRINGS ${SOURCE_DIR}/shared/text/${name} includes REGEX "CheckedNumber\\.h")
  if(includes)
    list(APPEND failures "shared/text/${name} builds on CheckedNumber, which builds on it")
  endif()
endforeach()
file(STRINGS ${SOURCE_DIR}/platform/CMakeLists.txt platform_libs REGEX "horizel_text")
if(platform_libs)
  list(APPEND failures "the platform library links the text library above it")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The build tree breaks its promises:\n  ${text}")
endif()
message(STATUS "make run builds the programs only; test helpers stay in testbin/")
