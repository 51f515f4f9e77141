# The list validation benchmark (needs the in-memory platform of the tests).
if(TARGET nemuris_testsupport)
  add_executable(validation_bench ${CMAKE_CURRENT_LIST_DIR}/validation_bench.cpp)
  target_link_libraries(validation_bench PRIVATE nemuris_testsupport)
endif()
