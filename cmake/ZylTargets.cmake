# One shared library per layer. Sources are taken from the layer's own directory (and the
# sub-directories named), so adding a unit needs no edit of the build files. The layers are
# shared so that a package loaded from its own file and the program use one copy of every
# process-wide object (counters, current metadata, application, package lists, meta-objects).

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
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  # Default visibility: hidden symbols would give a package its own copies of the inline
  # statics of our headers.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # The layers lie beside the program and find each other there, so a copy of the program
  # with its libraries runs from wherever it is put, and an upgrade replaces them together.
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  # A layer names every library it uses: nothing is left for the program to resolve.
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  zyl_warnings(${name})
  zyl_add_version_record(${name})
endfunction()

# zyl_add_viewer_package(Stem dir): the package's units are compiled once and linked twice:
# into <stem>_linked, a static library the program links, and into <Stem>.so, a module
# written beside the program that the shell can load. The file dir/<Stem>Entries.cpp holds
# the two exported entries and goes into the module only.
function(zyl_add_viewer_package stem dir)
  string(TOLOWER ${stem} lower)
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
  set(entries ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${stem}Entries.cpp)
  list(REMOVE_ITEM sources ${entries})
  add_library(${lower}_objects OBJECT ${sources})
  set_target_properties(${lower}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${lower}_objects PUBLIC zyl_viewers_common)
  zyl_warnings(${lower}_objects)

  add_library(${lower}_linked STATIC $<TARGET_OBJECTS:${lower}_objects>)
  target_link_libraries(${lower}_linked PUBLIC zyl_viewers_common)

  add_library(${stem} MODULE ${entries} $<TARGET_OBJECTS:${lower}_objects>)
  target_link_libraries(${stem} PRIVATE zyl_viewers_common)
  set_target_properties(${stem} PROPERTIES PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  zyl_warnings(${stem})
  zyl_add_version_record(${stem})
endfunction()

# zyl_add_tests(NAME dir DEPENDS libs... [RESOURCE_LOCK name] [PGOPTIONS "-c name=value..."]
#               [LOCKED_TESTS filter LOCKED_BY name]): one test program of every *.cpp in dir;
# tests holding the same lock never run at the same time (LOCKED_TESTS, a gtest filter,
# names the tests that alone hold LOCKED_BY). Its sessions get PGOPTIONS: commits that do
# not wait for the disk (test data need not survive a crash), then the program's own options.
function(zyl_add_tests name dir)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK;PGOPTIONS;LOCKED_TESTS;LOCKED_BY" "DEPENDS" ${ARGN})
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
  if(ARG_LOCKED_TESTS)
    _zyl_discover_tests(${name} "${ARG_PGOPTIONS}" "${ARG_RESOURCE_LOCK}" "-${ARG_LOCKED_TESTS}")
    _zyl_discover_tests(${name} "${ARG_PGOPTIONS}" "${ARG_LOCKED_BY}" "${ARG_LOCKED_TESTS}")
  else()
    _zyl_discover_tests(${name} "${ARG_PGOPTIONS}" "${ARG_RESOURCE_LOCK}" "")
  endif()
endfunction()

function(_zyl_discover_tests name pgoptions lock filter)
  set(lockProperty)
  if(lock)
    set(lockProperty RESOURCE_LOCK ${lock})
  endif()
  set(filterOption)
  if(filter)
    set(filterOption TEST_FILTER ${filter})
  endif()
  # Discovery runs when the tests run, so the build never needs the database or a display.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${filterOption}
    # Case names from the name generators, not raw bytes of the parameter.
    NO_PRETTY_VALUES
    # One variable per property: a list here would be split into separate properties.
    # (The test runner itself runs Qt offscreen.)
    PROPERTIES ENVIRONMENT "PGOPTIONS=-c synchronous_commit=off ${pgoptions}"
               ENVIRONMENT_MODIFICATION "ZYL_BUILD_DIR=set:${PROJECT_BINARY_DIR}"
               TIMEOUT 300
               ${lockProperty})
endfunction()

# Embeds the built program `program` into `target` as the resource ":/<alias>". The
# generated .qrc names the built file and the rcc step depends on it, so a changed
# program rebuilds the resource.
function(zyl_embed_program target program alias)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${alias}.qrc)
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${alias}.cpp)
  file(GENERATE OUTPUT ${qrc} CONTENT
    "<RCC><qresource prefix=\"/\"><file alias=\"${alias}\">$<TARGET_FILE:${program}></file></qresource></RCC>\n")
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt6::rcc --name ${alias} --output ${cpp} ${qrc}
    DEPENDS ${program} $<TARGET_FILE:${program}> ${qrc}
    COMMENT "Embedding ${program} as :/${alias}"
    VERBATIM)
  set_source_files_properties(${cpp} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${cpp})
endfunction()
