# Included by CTest (through the file _zyl_add_suite_tests writes) before the tests run:
# lists the cases of a test program that the filter takes and registers one test per
# GoogleTest suite, named "<Suite>.*", that runs the suite's cases in one process: a process
# per case would add a program start, Qt, the sessions and the data module each time, for
# cases that mostly take less. A suite the filter takes only in part, and a case that needs
# a process of its own, stay one test per case.
# The list is made again only when the program is newer than it.

# CTest reads this without a project's policies; if() needs IN_LIST below. The functions
# keep the policy they were defined under; the file that includes this one keeps its own.
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)

# The cases "<Suite>.<case>" that `filter` takes (every case for an empty filter).
function(_zyl_list_cases program filter out)
  set(filterOption)
  if(filter)
    set(filterOption "--gtest_filter=${filter}")
  endif()
  execute_process(COMMAND "${program}" --gtest_list_tests ${filterOption}
    OUTPUT_VARIABLE output RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${program} failed (${result}):\n${output}")
  endif()
  # A parameter's printed value follows "#"; the names before it hold no list separators.
  string(REGEX REPLACE " *#[^\n]*" "" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(cases)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  +(.+)$")
      list(APPEND cases "${suite}.${CMAKE_MATCH_1}")
    elseif(line MATCHES "^(.+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${cases}" PARENT_SCOPE)
endfunction()

# Appends to `script` one test and its properties; `timeout` is in seconds.
function(_zyl_add_test_command name program filter timeout properties)
  set(quoted)
  foreach(p IN LISTS properties)
    string(APPEND quoted " [==[${p}]==]")
  endforeach()
  string(APPEND script
    "add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${timeout}${quoted})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# zyl_suite_tests(PROGRAM file CTEST_FILE file FILTER gtest-filter APART gtest-filter
#                 CASE_TIMEOUT seconds PROPERTIES name value...)
function(zyl_suite_tests)
  cmake_parse_arguments(ARG "" "PROGRAM;CTEST_FILE;FILTER;APART;CASE_TIMEOUT" "PROPERTIES" ${ARGN})
  _zyl_list_cases("${ARG_PROGRAM}" "${ARG_FILTER}" taken)
  if(ARG_FILTER)
    _zyl_list_cases("${ARG_PROGRAM}" "" every)
  else()
    set(every "${taken}")
  endif()
  set(apart)
  if(ARG_APART)
    _zyl_list_cases("${ARG_PROGRAM}" "${ARG_APART}" apart)
  endif()
  # A suite runs whole when the filter takes each of its cases and none must stay apart.
  set(suites)
  foreach(case IN LISTS every)
    string(REGEX REPLACE "\\.[^.]*$" "" suite "${case}")
    if(NOT DEFINED "cases_${suite}")
      list(APPEND suites "${suite}")
      set("cases_${suite}" 0)
      set("whole_${suite}" TRUE)
    endif()
    if(case IN_LIST taken)
      math(EXPR "cases_${suite}" "${cases_${suite}} + 1")
    else()
      set("whole_${suite}" FALSE)
    endif()
    if(case IN_LIST apart)
      set("whole_${suite}" FALSE)
    endif()
  endforeach()
  set(script)
  foreach(suite IN LISTS suites)
    if(cases_${suite} EQUAL 0)
      continue()
    endif()
    if(whole_${suite})
      # The cases of a suite share its time, each as much as it had alone.
      math(EXPR timeout "${ARG_CASE_TIMEOUT} * ${cases_${suite}}")
      _zyl_add_test_command("${suite}.*" "${ARG_PROGRAM}" "${suite}.*" ${timeout} "${ARG_PROPERTIES}")
    else()
      foreach(case IN LISTS taken)
        if(case MATCHES "^(.+)\\.[^.]*$" AND CMAKE_MATCH_1 STREQUAL suite)
          _zyl_add_test_command("${case}" "${ARG_PROGRAM}" "${case}" ${ARG_CASE_TIMEOUT} "${ARG_PROPERTIES}")
        endif()
      endforeach()
    endif()
  endforeach()
  file(WRITE "${ARG_CTEST_FILE}" "${script}")
endfunction()

cmake_policy(POP)
