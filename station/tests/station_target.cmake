# Checks that the station's build target holds the program and its modules
# and no test program, test module or benchmark.
# Arguments: NINJA, BUILD_DIR, TARGET.
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t query ${TARGET}
  OUTPUT_VARIABLE graph RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} is not a target of ${BUILD_DIR}")
endif()
foreach(needed bin/winvardo bin/KTX.so bin/TV_MMT.so bin/HLB_MMT.so bin/frmresEN.so bin/libvardosim.so station/station)
  string(FIND "${graph}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TARGET} does not build ${needed}:\n${graph}")
  endif()
endforeach()
foreach(unwanted test-bin benchmarks/ _tests)
  string(FIND "${graph}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${TARGET} builds ${unwanted}:\n${graph}")
  endif()
endforeach()
