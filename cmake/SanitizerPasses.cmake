# Which tests a sanitizer configuration builds and runs.
#
# The sanitizer passes check what plain runs cannot: native memory handling,
# threads and input from outside (loading, serialized files, damaged data,
# the allocator, server and client, the host and the shell). A test says
# which passes take it (vexel_add_test(... SANITIZE address thread)); a
# sanitizer configuration registers only those tests and builds only what
# they need, so its build and run stay within a small machine's CI time.
# The default configuration builds and runs everything.

# The pass of this configuration: "address" (with UBSan), "thread" or empty.
if(VEXEL_SANITIZE MATCHES "address")
  set(VEXEL_SANITIZER_PASS address)
elseif(VEXEL_SANITIZE MATCHES "thread")
  set(VEXEL_SANITIZER_PASS thread)
else()
  set(VEXEL_SANITIZER_PASS "")
endif()

# vexel_in_this_pass(RESULT pass...): RESULT is true when this configuration
# runs a test that the given passes take (always, without a sanitizer).
function(vexel_in_this_pass result)
  if(NOT VEXEL_SANITIZER_PASS OR VEXEL_SANITIZER_PASS IN_LIST ARGN)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# vexel_needed_by_tests(target...): programs that registered tests run
# (test programs, and tools a test calls); a sanitizer configuration builds
# only these and what they link.
function(vexel_needed_by_tests)
  set_property(GLOBAL APPEND PROPERTY VEXEL_NEEDED_BY_TESTS ${ARGN})
endfunction()

# Called once at the end of the top-level list: in a sanitizer configuration
# every target that no registered test needs leaves the default build.
function(vexel_build_only_what_tests_need)
  if(NOT VEXEL_SANITIZER_PASS OR NOT VEXEL_BUILD_TESTS)
    return()
  endif()
  get_property(needed GLOBAL PROPERTY VEXEL_NEEDED_BY_TESTS)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT target IN_LIST needed)
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
endfunction()

# vexel_aligned_code(target...): code that never reads bytes as structures
# (the game's scripts, the script API's wrappers, the data builder) leaves
# out the undefined-behaviour sanitizer's alignment check, which checks
# every member access and is a third of that code's compile time under the
# address pass. The engine code that reads stored and received data keeps
# it: that is where a misaligned record comes from.
function(vexel_aligned_code)
  if(VEXEL_SANITIZE MATCHES "undefined")
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -fno-sanitize=alignment)
    endforeach()
  endif()
endfunction()
