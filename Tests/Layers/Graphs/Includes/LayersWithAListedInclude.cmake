# The project's layers, with the planted upward include listed to untangle.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
set(VEXEL_LIBRARY_INCLUDES_TO_UNTANGLE "Core/Up.cpp -> Shell/High.h")
