# Included by CTest (through the file _zyl_add_suite_tests writes) before the tests run:
# lists the cases of a test program that the filter takes and registers one test per
# GoogleTest suite, named "<Suite>.*", that runs the suite's cases in one process: a process
# per case would add a program start, Qt, the sessions and the data module each time, for
# cases that mostly take less. A case that needs a process of its own (APART) is a test of
# its own; a long case (LONG) is registered by discovery; both leave the rest of their suite
# together. A suite the filter takes only in part stays one test per case.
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
#                 LONG gtest-filter CASE_TIMEOUT seconds PROPERTIES name value...)
function(zyl_suite_tests)
  cmake_parse_arguments(ARG "" "PROGRAM;CTEST_FILE;FILTER;APART;LONG;CASE_TIMEOUT" "PROPERTIES" ${ARGN})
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
  set(long)
  if(ARG_LONG)
    _zyl_list_cases("${ARG_PROGRAM}" "${ARG_LONG}" long)
  endif()
  # A suite runs together when the filter takes each of its cases.
  set(suites)
  foreach(case IN LISTS every)
    string(REGEX REPLACE "\\.[^.]*$" "" suite "${case}")
    if(NOT DEFINED "whole_${suite}")
      list(APPEND suites "${suite}")
      set("whole_${suite}" TRUE)
      set("together_${suite}")
      set("apart_${suite}")
      set("long_${suite}")
    endif()
    if(case IN_LIST long)
      list(APPEND "long_${suite}" "${case}")
    elseif(NOT case IN_LIST taken)
      set("whole_${suite}" FALSE)
    elseif(case IN_LIST apart)
      list(APPEND "apart_${suite}" "${case}")
    else()
      list(APPEND "together_${suite}" "${case}")
    endif()
  endforeach()
  set(script)
  foreach(suite IN LISTS suites)
    foreach(case IN LISTS apart_${suite})
      _zyl_add_test_command("${case}" "${ARG_PROGRAM}" "${case}" ${ARG_CASE_TIMEOUT} "${ARG_PROPERTIES}")
    endforeach()
    if(NOT whole_${suite})
      foreach(case IN LISTS together_${suite})
        _zyl_add_test_command("${case}" "${ARG_PROGRAM}" "${case}" ${ARG_CASE_TIMEOUT} "${ARG_PROPERTIES}")
      endforeach()
    elseif(together_${suite})
      # The cases of a suite share its time, each as much as it had alone.
      list(LENGTH "together_${suite}" count)
      math(EXPR timeout "${ARG_CASE_TIMEOUT} * ${count}")
      set(filter "${suite}.*")
      if(apart_${suite} OR long_${suite})
        string(JOIN ":" left ${apart_${suite}} ${long_${suite}})
        string(APPEND filter "-${left}")
      endif()
      _zyl_add_test_command("${suite}.*" "${ARG_PROGRAM}" "${filter}" ${timeout}
        "${ARG_PROPERTIES};COST;1000")
    endif()
  endforeach()
  file(WRITE "${ARG_CTEST_FILE}" "${script}")
endfunction()

cmake_policy(POP)
