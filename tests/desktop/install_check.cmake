# An installed tree starts and finds its assets; one with a missing asset
# still starts and names what is missing; one without assets says where it looked.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${err}")
endif()
foreach(f bin/brindlecap share/applications/brindlecap.desktop share/icons/hicolor/512x512/apps/brindlecap.png
          share/brindlecap/assets/fonts/msyh.ttf share/brindlecap/assets/en.lproj/Localizable.strings)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()

set(exe ${WORK}/prefix/bin/brindlecap)
execute_process(COMMAND ${exe} --demo ${WORK}/demo --seed 2 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/demo/01-menu.png)
  message(FATAL_ERROR "the installed program did not run (${rc}): ${err}")
endif()

file(REMOVE ${WORK}/prefix/share/brindlecap/assets/se_kick.mp3)
execute_process(COMMAND ${exe} --demo ${WORK}/demo2 --seed 2 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "with one sound missing the program did not run (${rc}): ${err}")
endif()
if(NOT err MATCHES "missing asset .*se_kick.mp3")
  message(FATAL_ERROR "the missing sound was not named: ${err}")
endif()

file(REMOVE_RECURSE ${WORK}/prefix/share/brindlecap/assets)
execute_process(COMMAND ${exe} --demo ${WORK}/demo3 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "share/brindlecap/assets")
  message(FATAL_ERROR "without assets the program should fail and say where it looked (${rc}): ${err}")
endif()
