# docovia_layer(NAME FOLDER DEPS...): one static library from every source of
# a layer folder. Sources are globbed so that a new unit needs no build edit.
function(docovia_layer name)
  cmake_parse_arguments(L "" "" "DEPS;SYSTEM" ${ARGN})
  set(_system)
  foreach(_item ${L_SYSTEM})
    docovia_system_dependency(_links ${_item})
    list(APPEND _system ${_links})
  endforeach()
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS} ${_system})
    docovia_system_headers(${name} PUBLIC ${L_SYSTEM})
  else()
    # A layer with no sources yet still gives its dependants the right links.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS} ${_system})
    docovia_system_headers(${name} INTERFACE ${L_SYSTEM})
  endif()
endfunction()

# The headers of a layer's system libraries stay visible to every program,
# also to one that links their archives in place of the libraries' targets.
function(docovia_system_headers name scope)
  foreach(_item ${ARGN})
    # Read now: an imported target is seen only in the folder that found it.
    if(TARGET ${_item})
      get_target_property(_include ${_item} INTERFACE_INCLUDE_DIRECTORIES)
      if(_include)
        target_include_directories(${name} SYSTEM ${scope} ${_include})
      endif()
    endif()
  endforeach()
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
