# Helpers shared by the directory CMake lists.
#
# Every source directory adds its own files to the library of its area with
# vexel_add_sources(); every test directory makes one GoogleTest executable
# with vexel_add_test(). Both pick up the directory's files by glob, so a new
# file needs no edit of a CMake list.

# vexel_library(NAME [DEPS lib...]) declares an area's static library.
function(vexel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC)
  vexel_compile_in_batches(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# vexel_compile_in_batches(TARGET) compiles the target's sources in unity
# batches of VEXEL_UNITY_BATCH_SIZE when VEXEL_UNITY_BUILD is on. Sources of
# a batch share one unit: helpers in anonymous namespaces need names of
# their own across the target's files, and a file that cannot share (macros it defines for its
# own use, say) is set apart with the source property
# SKIP_UNITY_BUILD_INCLUSION.
function(vexel_compile_in_batches target)
  if(VEXEL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${VEXEL_UNITY_BATCH_SIZE})
    # A batch's unit includes its sources, so GCC takes each for a header
    # and warns of every class that holds a type of the file's anonymous
    # namespace, which is where a file's own types belong.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# vexel_compile_alone_if_using_namespace(source...): a source that opens a
# namespace for the whole file (a using-directive at file scope) would open
# it for the files after it in its batch too, where the engine's and the
# script API's classes of the same names then collide: such a file is
# compiled on its own. A test source keeps its directives from its
# neighbours by holding its tests in a namespace of its own, named
# file_<path>, and is batched.
function(vexel_compile_alone_if_using_namespace)
  if(NOT VEXEL_UNITY_BUILD)
    return()
  endif()
  foreach(source ${ARGN})
    file(STRINGS ${source} directives REGEX "^using namespace ")
    file(STRINGS ${source} own_namespace REGEX "^namespace file_[A-Za-z0-9_]+$")
    if(directives AND NOT own_namespace)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# vexel_add_sources(LIBRARY) adds this directory's .cpp and .c files.
function(vexel_add_sources library)
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB headers CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  target_sources(${library} PRIVATE ${sources} ${headers})
endfunction()

# vexel_move_sources(FROM library TO library FILES file...) builds files
# (paths from the project's top) that stay in their area's directory with
# the library of a lower layer: they are what that library is made of. It
# runs where both libraries have their sources, in the later directory.
function(vexel_move_sources)
  cmake_parse_arguments(ARG "" "FROM;TO" "FILES" ${ARGN})
  list(TRANSFORM ARG_FILES PREPEND ${PROJECT_SOURCE_DIR}/)
  get_target_property(sources ${ARG_FROM} SOURCES)
  list(REMOVE_ITEM sources ${ARG_FILES})
  set_target_properties(${ARG_FROM} PROPERTIES SOURCES "${sources}")
  target_sources(${ARG_TO} PRIVATE ${ARG_FILES})
endfunction()

# vexel_add_test(NAME LABEL label LIBS lib... [TIMEOUT seconds]
#                [SANITIZE address|thread...] [ASAN_FILTER f] [TSAN_FILTER f]
#                [ASAN_SOURCES file...] [TSAN_SOURCES file...])
# builds this directory's test sources into one executable registered
# with CTest under the area's label; SANITIZE names the sanitizer passes
# that also take it (see cmake/SanitizerPasses.cmake), and a pass's filter
# (a GoogleTest filter) the part of it that pass runs when not all of it
# handles memory, threads or outside input. ASAN_SOURCES and TSAN_SOURCES:
# the files of the tests the address or the thread pass runs, which is all
# that pass compiles of the program.
function(vexel_add_test name)
  cmake_parse_arguments(ARG "INSTRUMENTED" "LABEL;TIMEOUT;ASAN_FILTER;TSAN_FILTER" "LIBS;SANITIZE;ASAN_SOURCES;TSAN_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vexel_note_test_headers(LIBS ${ARG_LIBS})
  if(VEXEL_SANITIZER_PASS STREQUAL "address" AND ARG_ASAN_SOURCES)
    list(TRANSFORM ARG_ASAN_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(sources ${ARG_ASAN_SOURCES})
  elseif(VEXEL_SANITIZER_PASS STREQUAL "thread" AND ARG_TSAN_SOURCES)
    list(TRANSFORM ARG_TSAN_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(sources ${ARG_TSAN_SOURCES})
  endif()
  vexel_in_this_pass(in_pass ${ARG_SANITIZE})
  if(NOT sources OR NOT in_pass)
    return()
  endif()
  vexel_needed_by_tests(${name})
  add_executable(${name} ${sources})
  vexel_compile_in_batches(${name})
  vexel_compile_alone_if_using_namespace(${sources})
  vexel_test_compile_options(${name} ${ARG_INSTRUMENTED})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test unit reads the test framework's and the standard library's
  # headers: a second or two of each unit's compile. They are parsed once
  # for all test programs compiled with the same options.
  vexel_test_headers(headers ${ARG_INSTRUMENTED})
  target_precompile_headers(${name} REUSE_FROM ${headers})
  vexel_link_memory_hooks(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(filter)
  if(VEXEL_SANITIZER_PASS STREQUAL "address" AND ARG_ASAN_FILTER)
    set(filter "--gtest_filter=${ARG_ASAN_FILTER}")
  elseif(VEXEL_SANITIZER_PASS STREQUAL "thread" AND ARG_TSAN_FILTER)
    set(filter "--gtest_filter=${ARG_TSAN_FILTER}")
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 ${filter}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT})
  vexel_sanitizer_suppressions(${name})
endfunction()

# vexel_test_compile_options(target instrumented): a test program's own
# compile options (instrumented: see INSTRUMENTED above); a precompiled
# header is only taken by a unit compiled with the options it was made with.
function(vexel_test_compile_options target instrumented)
  # Under AddressSanitizer the engine's libraries are instrumented and every
  # allocation is checked; a test program's own code is instrumented only
  # where it drives raw memory (INSTRUMENTED), which keeps the sanitizer
  # build within a small machine's CI time.
  if(VEXEL_SANITIZE MATCHES "address" AND NOT instrumented)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
  endif()
  # In the optimised build a test program's own code (fixtures, tables of
  # cases, assertions) is not optimised: it compiles in about 40 % of the
  # time it takes at -O2, and the engine it drives keeps its own level. The
  # sanitizer builds give it their own level, as the engine's code.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithAsserts" AND NOT VEXEL_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # With the headers precompiled, GCC 12 takes the copies inside std::string
  # for out-of-bounds reads and writes (false positives of its object-size
  # checks); the sanitizer build checks the real accesses.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    # In a batch each test source is included by the batch's unit, so GCC
    # takes it for a header and warns of every test deriving from a fixture
    # in the file's anonymous namespace, which is where a fixture belongs.
    if(VEXEL_UNITY_BUILD)
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# vexel_test_headers(RESULT instrumented): the target whose precompiled
# headers a test program takes, RESULT its name: the test framework's and
# the standard ones most tests include, made once for every set of test
# compile options (two under AddressSanitizer, one in the other builds) by
# a target of no code of its own compiled as a test program is.
function(vexel_test_headers result instrumented)
  set(name VexelTestHeaders)
  if(VEXEL_SANITIZE MATCHES "address" AND instrumented)
    set(name VexelInstrumentedTestHeaders)
  endif()
  set(${result} ${name} PARENT_SCOPE)
  if(TARGET ${name})
    return()
  endif()
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/Tests/Support/TestHeaders.cpp)
  vexel_needed_by_tests(${name})
  vexel_test_compile_options(${name} ${instrumented})
  target_link_libraries(${name} PRIVATE GTest::gtest)
  target_precompile_headers(${name} PRIVATE
    <gtest/gtest.h> <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <limits> <map> <memory> <random> <set> <sstream> <string>
    <thread> <utility> <vector>)
endfunction()

# What the sanitizers leave out of a test's report: findings inside system
# libraries (the files in Tests/Support name them and say why).
#
# The leak checker is also told not to follow the dynamic TLS blocks it
# records from __tls_get_addr: with this glibc it guesses a block's bounds
# from the 16 bytes before it whenever the block starts 16 bytes into a
# page, which for a heap-allocated block (the graphics driver's, loaded at
# run time) reads the allocator's chunk header as a range and crashes the
# check ("Tracer caught signal 11") in a few runs in a hundred. The blocks
# are heap blocks the thread's own TLS points to, so they are still
# scanned as reachable memory.
function(vexel_sanitizer_suppressions test)
  if(VEXEL_SANITIZE MATCHES "address")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                 "LSAN_OPTIONS=intercept_tls_get_addr=0:suppressions=${PROJECT_SOURCE_DIR}/Tests/Support/system-library-leaks.supp")
  elseif(VEXEL_SANITIZE MATCHES "thread")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                 "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/Tests/Support/system-library-races.supp")
  endif()
endfunction()

# vexel_tests_share_player_data(test...): the tests start after the test
# run's data folder is written (fixture PlayerData) and take the game's
# pictures and sounds from it instead of painting them again in every
# process (see WriteDataFolder).
function(vexel_tests_share_player_data)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED PlayerData)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "VEXEL_DATA_CONTENT_FROM=${VEXEL_PLAYER_DATA_FOLDER}")
  endforeach()
endfunction()

# vexel_add_benchmark(NAME LIBS lib...) builds this directory's NAME.cpp.
function(vexel_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  vexel_note_test_headers(LIBS ${ARG_LIBS} benchmark::benchmark)
  vexel_link_memory_hooks(${name})
endfunction()

# Executables of the engine take the global new/delete replacement when it
# is on; the memory area defines the target VexelMemoryHooks.
function(vexel_link_memory_hooks target)
  if(VEXEL_REPLACE_NEW AND TARGET VexelMemoryHooks)
    target_link_libraries(${target} PRIVATE VexelMemoryHooks)
  endif()
endfunction()

# vexel_add_subdirectories() adds every direct subdirectory that has a
# CMakeLists.txt, in name order.
function(vexel_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Script classes register themselves from static initialisers, and the
# linker drops every object file of a static library that nothing
# references, registration and all. An executable that must find every
# script class by name (the player) takes the script runtime, the script
# API and the game whole: a class the data names is then never missing
# because nothing happened to call it.
function(vexel_link_all_script_classes target)
  set(archives $<TARGET_FILE:VexelScriptRuntime> $<TARGET_FILE:VexelScriptAPI>)
  # The UI library's classes run where scene data holds UI components.
  if(TARGET VexelUILibrary)
    target_link_libraries(${target} PRIVATE VexelUILibrary)
    list(APPEND archives $<TARGET_FILE:VexelUILibrary>)
  endif()
  if(TARGET VexelGame)
    target_link_libraries(${target} PRIVATE VexelGame)
    list(APPEND archives $<TARGET_FILE:VexelGame>)
  endif()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
endfunction()
