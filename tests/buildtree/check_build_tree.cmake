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

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The build tree breaks its promises:\n  ${text}")
endif()
message(STATUS "make run builds the programs only; test helpers stay in testbin/")
