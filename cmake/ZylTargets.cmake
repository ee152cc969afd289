# One shared library per layer. Sources are taken from the layer's own directory (and the
# sub-directories named), so adding a unit needs no edit of the build files. The layers are
# shared so that a package loaded from its own file and the program use one copy of every
# process-wide object (counters, current metadata, application, package lists, meta-objects).

# Libraries, packages and test programs compile as unity sources: their units share most
# headers, and parsing those once per batch instead of once per unit is most of a cold
# build on two cores. So names at file scope must differ between the units of one target.
# -DZYL_UNITY_BUILD=OFF gives every unit its own compilation (for tools that want that).
option(ZYL_UNITY_BUILD "Compile the units of a target in batches" ON)

function(zyl_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${ZYL_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 16)
endfunction()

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
  # Start-up time: a layer's calls of its own functions (and its vtables' entries) are bound
  # when it is linked, so the loader no longer looks up tens of thousands of symbols. Only
  # functions: every object, the inline statics of our headers included, still has one copy
  # in the process. Libraries the layer does not use are not loaded for it.
  target_link_options(${name} PRIVATE -Wl,-O1 -Wl,--as-needed -Wl,-Bsymbolic-functions)
  zyl_warnings(${name})
  zyl_unity(${name})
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
  zyl_unity(${lower}_objects)

  add_library(${lower}_linked STATIC $<TARGET_OBJECTS:${lower}_objects>)
  target_link_libraries(${lower}_linked PUBLIC zyl_viewers_common)

  add_library(${stem} MODULE ${entries} $<TARGET_OBJECTS:${lower}_objects>)
  target_link_libraries(${stem} PRIVATE zyl_viewers_common)
  set_target_properties(${stem} PROPERTIES PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  zyl_warnings(${stem})
  zyl_add_version_record(${stem})
endfunction()

# zyl_add_package_tests(Stem dir [DEPENDS libs...] [options of zyl_add_tests]): dir/tests as
# the program <dir>_tests, linked with the package. The package file is built first, for the
# tests that load it, and the tests run the program's own application object, whose idle
# cycles drive the enable rules.
function(zyl_add_package_tests stem dir)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  string(TOLOWER ${stem} lower)
  zyl_add_tests(${dir}_tests ${dir}/tests DEPENDS ${lower}_linked ${ARG_DEPENDS} ${ARG_UNPARSED_ARGUMENTS})
  add_dependencies(${dir}_tests ${stem})
  target_sources(${dir}_tests PRIVATE ${PROJECT_SOURCE_DIR}/shell/tests/ShellTestMain.cpp)
endfunction()

# zyl_add_tests(NAME dir DEPENDS libs... [PGOPTIONS "-c name=value..."] [SUITES filter]
#               [APART filter] [LONG filter]): one test program of every *.cpp in dir. Each
# process of it works on a database of its own (testsupport::takeOwnDatabase), so its tests run side by
# side with any other. The cases SUITES takes (a gtest filter, "*" for all) run one test
# per suite, in one process: their set-up (a program start, Qt, the session, the data
# module, a package, rows of their own) costs more than most of their cases. APART, a gtest
# filter, names the cases among them that need a process of their own; each is a test of
# its own beside its suite's. Cases SUITES does not take are one test per case. Its
# sessions get PGOPTIONS: commits that do not wait for the disk (test data need not survive
# a crash), then the program's own options. LONG, a gtest filter, names the cases that run
# longest (an instance of their own set up from nothing, say): one test each, out of their
# suite, so no suite's test outlasts the rest of a parallel run, and their cost starts them
# first also in a run without the timings of an earlier one (a fresh clone).
function(zyl_add_tests name dir)
  cmake_parse_arguments(ARG "" "PGOPTIONS;SUITES;APART;LONG" "DEPENDS" ${ARGN})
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
  zyl_unity(${name})
  # Test programs are programs of the project too: each tells its version.
  zyl_add_version_record(${name})
  # What every test of the program gets, however it is registered. One variable per
  # property: a list here would be split into separate properties; CTest appends a
  # repeated ENVIRONMENT to the one before. The tests' own database, so a bare ctest never
  # reaches the demo's. (The test runner itself runs Qt offscreen.) The program's name is
  # its tests' label: `ctest -L shell_tests`.
  set(properties
    LABELS ${name}
    ENVIRONMENT "PGOPTIONS=-c synchronous_commit=off ${ARG_PGOPTIONS}"
    ENVIRONMENT "ZYL_TEST_SERVICE=zylvard_test"
    ENVIRONMENT_MODIFICATION "ZYL_BUILD_DIR=set:${PROJECT_BINARY_DIR}")
  # Every case neither SUITES nor LONG takes is a test of its own.
  set(apartFromLong "${ARG_SUITES}")
  if(ARG_LONG)
    _zyl_discover_tests(${name} "${ARG_LONG}" ${properties} COST 2000)
    string(JOIN ":" apartFromLong ${ARG_SUITES} ${ARG_LONG})
  endif()
  if(NOT ARG_SUITES STREQUAL "*")
    set(filter)
    if(apartFromLong)
      set(filter "-${apartFromLong}")
    endif()
    _zyl_discover_tests(${name} "${filter}" ${properties})
  endif()
  if(NOT ARG_SUITES)
    return()
  endif()
  _zyl_add_suite_tests(${name} "${ARG_SUITES}" "${ARG_APART}" "${ARG_LONG}" ${properties})
endfunction()

# A test of one case may run this long; a test of a whole suite as long as its cases together.
# A guard against hangs, not a speed check: on a fully loaded machine the slowest cases (an
# instance of their own set up from nothing) take several minutes.
set(ZYL_CASE_TIMEOUT 900)

# _zyl_discover_tests(name filter properties...): the tests `filter` takes, one per case.
# Discovery runs when the tests run, so the build never needs the database or a display.
function(_zyl_discover_tests name filter)
  set(filterOption)
  if(filter)
    set(filterOption TEST_FILTER ${filter})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${filterOption}
    # Case names from the name generators, not raw bytes of the parameter.
    NO_PRETTY_VALUES
    # The exit code decides. GoogleTest marks a suite's cases SKIPPED when its set-up failed
    # (no server, say) and exits non-zero; ctest's default pattern would pass them as skipped.
    PROPERTIES ${ARGN} TIMEOUT ${ZYL_CASE_TIMEOUT} SKIP_REGULAR_EXPRESSION "^ZYL_NEVER_SKIPPED$")
endfunction()

# The tests of `name` that `filter` takes, one per suite (cmake/ZylSuiteTests.cmake), listed
# again before a run of the tests whenever the program or this listing's rules are newer
# than the list.
function(_zyl_add_suite_tests name filter apart long)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites")
  if(filter STREQUAL "*")
    set(filter "")
  endif()
  set(program "$<TARGET_FILE:${name}>")
  set(rules "${PROJECT_SOURCE_DIR}/cmake/ZylSuiteTests.cmake")
  set(properties)
  foreach(p IN LISTS ARGN)
    string(APPEND properties " [==[${p}]==]")
  endforeach()
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"if(EXISTS \"${program}\")
  if(NOT EXISTS \"${base}_tests.cmake\"
     OR NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"${program}\"
     OR NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"${rules}\"
     OR NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include(\"${rules}\")
    zyl_suite_tests(PROGRAM [==[${program}]==] CTEST_FILE [==[${base}_tests.cmake]==]
      FILTER [==[${filter}]==] APART [==[${apart}]==] LONG [==[${long}]==]
      CASE_TIMEOUT ${ZYL_CASE_TIMEOUT}
      PROPERTIES${properties})
  endif()
  include(\"${base}_tests.cmake\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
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
