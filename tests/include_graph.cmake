# The include graph of the program sources: no cycle between modules or
# folders, SDL and AdPlug only in the machine.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME include_graph
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/include_graph.py ${PROJECT_SOURCE_DIR})
else()
  message(STATUS "python3 not found: no include-graph test")
endif()
