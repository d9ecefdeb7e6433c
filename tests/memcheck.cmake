# Runs PROGRAM under valgrind memcheck on the typed SESSION. Fails unless the
# program ends with its own status 1 and memcheck finds no error and no
# unreleased block of any kind.
execute_process(
  COMMAND "${VALGRIND}" --quiet --leak-check=full --show-leak-kinds=all
          --errors-for-leak-kinds=all --error-exitcode=99
          "--suppressions=${CMAKE_CURRENT_LIST_DIR}/memcheck/libstdc++.supp" "${PROGRAM}"
  INPUT_FILE "${SESSION}"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE report
  RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT report STREQUAL "")
  message(FATAL_ERROR "status ${status} (1 expected)\n${report}")
endif()
