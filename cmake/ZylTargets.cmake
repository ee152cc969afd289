# One library per layer. Sources are taken from the layer's own directory (and the
# sub-directories named), so adding a unit needs no edit of the build files.

function(zyl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# zyl_add_layer(NAME dir... DEPENDS libs...)
function(zyl_add_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPENDS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.ui
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  zyl_warnings(${name})
endfunction()

# zyl_add_tests(NAME dir DEPENDS libs... [PGOPTIONS "-c name=value..."]): one test program
# of every *.cpp in dir. Its sessions get PGOPTIONS: commits that do not wait for the disk
# (test data need not survive a crash), then the program's own options.
function(zyl_add_tests name dir)
  cmake_parse_arguments(ARG "" "PGOPTIONS" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} zyl_test_support)
  zyl_warnings(${name})
  # Test programs are programs of the project too: each tells its version.
  zyl_add_version_record(${name})
  # Discovery runs when the tests run, so the build never needs the database or a display.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # Case names from the name generators, not raw bytes of the parameter.
    NO_PRETTY_VALUES
    # One variable per property: a list here would be split into separate properties.
    # (The test runner itself runs Qt offscreen.)
    PROPERTIES ENVIRONMENT "PGOPTIONS=-c synchronous_commit=off ${ARG_PGOPTIONS}"
               ENVIRONMENT_MODIFICATION "ZYL_BUILD_DIR=set:${PROJECT_BINARY_DIR}"
               TIMEOUT 300)
endfunction()
