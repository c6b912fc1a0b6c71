# Installs the build's media into a scratch prefix: every generated medium must
# arrive under its path in the program folder (PROGRAM_DIR below the prefix),
# byte for byte, and nothing else.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --component media --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing the media failed: ${result}")
endif()
file(STRINGS "${NAMES}" names)
list(LENGTH names expected)
if(expected EQUAL 0)
  message(FATAL_ERROR "no media listed in ${NAMES}")
endif()
foreach(name IN LISTS names)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${MEDIA}/${name}" "${PREFIX}/${PROGRAM_DIR}/${name}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} is missing from the installed folder or differs")
  endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE "${PREFIX}/${PROGRAM_DIR}" "${PREFIX}/*")
list(LENGTH installed count)
if(NOT count EQUAL expected)
  message(FATAL_ERROR "installed ${count} files, expected ${expected}: ${installed}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
