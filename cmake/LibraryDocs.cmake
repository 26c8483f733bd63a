# vexel_write_library_docs(FILE) writes, at configure time, the layout
# page's part that the build knows better than a person: the library graph (each
# library, then what it links, in the order its links are given) and the
# folders whose sources make each library, with the library's layer of
# cmake/LibraryLayers.cmake. scripts/library-docs puts the file into
# docs/layout.md, and the test LayoutPageShowsTheLibraries fails while they
# differ.
# A library of the benchmarks is marked: a build without them has none.
# Needs cmake/LibraryGraph.cmake (vexel_project_static_libraries).
function(vexel_write_library_docs file)
  include(${PROJECT_SOURCE_DIR}/cmake/LibraryLayers.cmake)
  vexel_project_static_libraries(libraries)

  # The layer of each library, by the layers' own names.
  foreach(entry ${VEXEL_LIBRARY_LAYERS})
    string(REGEX MATCH "^[^:]+" layer "${entry}")
    string(REGEX REPLACE "^[^:]+: *" "" members "${entry}")
    string(REPLACE " " ";" members "${members}")
    foreach(member ${members})
      set(layer_of_${member} "${layer}")
    endforeach()
  endforeach()

  set(graph)
  set(all_folders)
  foreach(library ${libraries})
    get_target_property(library_folder ${library} SOURCE_DIR)
    set(mark "")
    set(with "")
    string(FIND "${library_folder}/" "${PROJECT_SOURCE_DIR}/Benchmarks/" at)
    if(at EQUAL 0)
      set(mark " (with the benchmarks)")
      set(with ", with the benchmarks")
    endif()
    get_target_property(links ${library} LINK_LIBRARIES)
    set(linked)
    foreach(link ${links})
      if(link IN_LIST libraries AND NOT "`${link}`" IN_LIST linked)
        list(APPEND linked "`${link}`")
      endif()
    endforeach()
    if(linked)
      list(JOIN linked ", " linked)
    else()
      set(linked "nothing of ours")
    endif()
    list(APPEND graph "- `${library}`${mark}: ${linked}")

    # Its sources' folders below the project's top (generated sources and
    # those of other projects are no folder of ours).
    get_target_property(sources ${library} SOURCES)
    set(source_folders)
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${library_folder}/${source}")
      endif()
      string(FIND "${source}" "${PROJECT_BINARY_DIR}/" in_build)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
      if(in_build EQUAL 0 OR relative MATCHES "^\\.\\.")
        continue()
      endif()
      get_filename_component(source_folder "${relative}" DIRECTORY)
      list(APPEND source_folders "${source_folder}")
    endforeach()
    list(REMOVE_DUPLICATES source_folders)
    set(layer "${layer_of_${library}}")
    if(NOT layer)
      set(layer "no layer")
    endif()
    foreach(source_folder ${source_folders})
      list(APPEND all_folders "${source_folder}")
      list(APPEND "in_${source_folder}" "`${library}` (${layer}${with})")
    endforeach()
  endforeach()
  # A row per folder, with every library built of its sources (an area's
  # files that a lower library is made of, see vexel_move_sources).
  list(REMOVE_DUPLICATES all_folders)
  list(SORT all_folders)
  set(rows)
  foreach(source_folder ${all_folders})
    list(JOIN "in_${source_folder}" ", " in_folder)
    list(APPEND rows "| `${source_folder}/` | ${in_folder} |")
  endforeach()

  list(JOIN graph "\n" graph)
  list(JOIN rows "\n" rows)
  file(WRITE ${file} "${graph}\n\n| Folder | Libraries (layer) |\n| --- | --- |\n${rows}\n")
endfunction()
