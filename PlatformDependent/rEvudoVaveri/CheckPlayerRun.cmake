# Runs the player with ARGS (a ;-list) and checks both its exit status
# (EXPECT_RESULT) and that its output matches EXPECT_OUTPUT.
execute_process(COMMAND ${PLAYER} ${ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
                TIMEOUT 50)
message("${output}")
if(NOT "${result}" STREQUAL "${EXPECT_RESULT}")
  message(FATAL_ERROR "exit status ${result}, expected ${EXPECT_RESULT}")
endif()
if(NOT output MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "the output does not match: ${EXPECT_OUTPUT}")
endif()
