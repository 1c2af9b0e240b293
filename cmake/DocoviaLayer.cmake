# docovia_layer(NAME FOLDER DEPS...): one static library from every source of
# a layer folder. Sources are globbed so that a new unit needs no build edit.
function(docovia_layer name)
  cmake_parse_arguments(L "" "" "DEPS;SYSTEM" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS} ${L_SYSTEM})
  else()
    # A layer with no sources yet still gives its dependants the right links.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS} ${L_SYSTEM})
  endif()
endfunction()

# docovia_test_suite(NAME FOLDER DEPS...): one GoogleTest program per test folder.
function(docovia_test_suite name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${T_DEPS} docovia_test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
