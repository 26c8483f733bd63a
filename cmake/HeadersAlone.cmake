# Every header compiles on its own: with VEXEL_CHECK_HEADERS on, each header
# of a library, and of a test directory, is compiled as the only include of
# a unit of its own, with the settings of the library it belongs to (a test
# directory's: those of its test programs' libraries and the test
# framework). A header that uses what it does not include fails there,
# whatever the sources that include it happen to include before it. The
# units are built with the rest. scripts/check-compiles-alone compiles
# them, and the sources, one by one from a configuration with the check
# on (CI: those a change may have touched).
#
# A header is found through the library whose sources list it (a library's
# directories add their headers, see vexel_add_sources), or through the
# test directory it lies in (vexel_note_test_headers). The benchmarks'
# headers are checked where the benchmarks are built.
option(VEXEL_CHECK_HEADERS "Compile every header of the tree on its own" OFF)

# The one-include units of a set of headers, written where they are not
# yet; RESULT: their paths.
function(vexel_headers_alone_units result headers)
  set(units)
  foreach(header ${headers})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    set(unit ${PROJECT_BINARY_DIR}/HeadersAlone/${relative}.cpp)
    set(text "#include \"${relative}\"\n")
    set(old "")
    if(EXISTS ${unit})
      file(READ ${unit} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${unit} "${text}")
    endif()
    list(APPEND units ${unit})
  endforeach()
  set(${result} ${units} PARENT_SCOPE)
endfunction()

# vexel_note_test_headers([FOLDER folder] LIBS lib...): this test
# directory's headers (or FOLDER's) are checked with these libraries and
# the test framework, in an object library of this directory. Called by vexel_add_test for its directory in
# every pass: a test that a pass leaves out still has its headers checked.
function(vexel_note_test_headers)
  cmake_parse_arguments(ARG "" "FOLDER" "LIBS" ${ARGN})
  if(NOT VEXEL_CHECK_HEADERS)
    return()
  endif()
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${ARG_FOLDER})
  string(MAKE_C_IDENTIFIER "${relative}" id)
  if(TARGET HeadersAlone_${id})
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${ARG_FOLDER}/*.h ${ARG_FOLDER}/*.hpp)
  if(NOT headers)
    return()
  endif()
  vexel_headers_alone_units(units "${headers}")
  add_library(HeadersAlone_${id} OBJECT ${units})
  vexel_needed_by_tests(HeadersAlone_${id})
  target_link_libraries(HeadersAlone_${id} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  # A unit of one include has no code to optimise.
  target_compile_options(HeadersAlone_${id} PRIVATE -O0)
  # Generated headers (the shader language's parser) exist once the build
  # of their library made them.
  foreach(lib ${ARG_LIBS})
    if(TARGET ${lib})
      get_target_property(lib_sources ${lib} SOURCES)
      if(lib_sources MATCHES "${PROJECT_BINARY_DIR}/")
        add_dependencies(HeadersAlone_${id} ${lib})
      endif()
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VEXEL_HEADERS_CHECKED ${headers})
endfunction()

# Called once at the end of the top-level list, when every library exists.
function(vexel_check_headers_alone)
  if(NOT VEXEL_CHECK_HEADERS)
    return()
  endif()
  set(checked)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "OBJECT_LIBRARY")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      set(headers)
      foreach(source ${sources})
        if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(h|hpp)$")
          continue()
        endif()
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        string(FIND "${source}" "${PROJECT_BINARY_DIR}/" generated)
        if(NOT relative MATCHES "^\\.\\./" AND generated EQUAL -1 AND NOT source IN_LIST checked)
          list(APPEND headers ${source})
        endif()
      endforeach()
      if(headers)
        list(APPEND checked ${headers})
        # The units are the library's own sources, so they compile with
        # exactly its settings (its packages' include folders too), each
        # in a unit of its own; they hold no code.
        vexel_headers_alone_units(units "${headers}")
        target_sources(${target} PRIVATE ${units})
        set_source_files_properties(${units} TARGET_DIRECTORY ${target} PROPERTIES
                                    SKIP_UNITY_BUILD_INCLUSION ON COMPILE_OPTIONS -O0)
      endif()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
  get_property(test_headers GLOBAL PROPERTY VEXEL_HEADERS_CHECKED)
  list(APPEND checked ${test_headers})
  # Every header of the tree is checked, but for the benchmarks' when they
  # are not built and the layer check's made-up tree.
  set(all)
  foreach(top Benchmarks Classes External Game Platform PlatformDependent Runtime ScriptAPI Tests Tools UI)
    file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/${top}/*.h ${PROJECT_SOURCE_DIR}/${top}/*.hpp)
    list(APPEND all ${headers})
  endforeach()
  set(missed)
  foreach(header ${all})
    if(header MATCHES "^Tests/Layers/Graphs/"
       OR (header MATCHES "^Benchmarks/" AND NOT VEXEL_BUILD_BENCHMARKS))
      continue()
    endif()
    if(NOT ${PROJECT_SOURCE_DIR}/${header} IN_LIST checked)
      list(APPEND missed ${header})
    endif()
  endforeach()
  if(missed)
    list(JOIN missed "\n  " text)
    message(FATAL_ERROR "VEXEL_CHECK_HEADERS: these headers belong to no library and lie in no test directory, "
                        "so nothing checks that they compile on their own:\n  ${text}")
  endif()
  list(LENGTH checked count)
  message(STATUS "VEXEL_CHECK_HEADERS: ${count} headers are compiled on their own")
endfunction()
