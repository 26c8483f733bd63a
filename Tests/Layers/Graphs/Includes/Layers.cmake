# The project's layers, with nothing listed to untangle.
include(${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/LibraryLayers.cmake)
set(VEXEL_LIBRARY_LINKS_TO_UNTANGLE)
set(VEXEL_LIBRARY_NEEDS_TO_UNTANGLE)
set(VEXEL_LIBRARY_INCLUDES_TO_UNTANGLE)
