# The workflows' plan, from the hosted homes that CMakePresets.json
# declares, as a job's outputs in the file that GITHUB_OUTPUT names:
#   cmake -P packaging/plan.cmake
# hosted: for each job of release.yml that builds hosted homes, its matrix,
# one entry a home: home, runner, cpu (the home's processor), file and
# tests (its REQUIRED_TESTS). tests: each kind's REQUIRED_TESTS. name and
# package: the program's name and the packages', which the jobs' steps
# look for in what they build.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ENV{GITHUB_OUTPUT} OR "$ENV{GITHUB_OUTPUT}" STREQUAL "")
  message(FATAL_ERROR "GITHUB_OUTPUT is not set: the plan is written to the file it names")
endif()
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include("${CMAKE_CURRENT_LIST_DIR}/facts.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/homes.cmake")
project_facts(${source})
set(plan_name ${project_name})
set(plan_package ${package})
hosted_homes(${source})

set(jobs "{}")
foreach(name IN LISTS hosted)
  set(job ${hosted_${name}_job})
  string(JSON matrix ERROR_VARIABLE none GET "${jobs}" ${job})
  if(none)
    set(matrix "{\"include\": []}")
  endif()
  string(REGEX REPLACE "^[^-]*-" "" cpu ${name})
  set(entry "{\"home\": \"${name}\", \"cpu\": \"${cpu}\"}")
  foreach(key runner file tests)
    string(JSON entry SET "${entry}" ${key} "\"${hosted_${name}_${key}}\"")
  endforeach()
  string(JSON at LENGTH "${matrix}" include)
  string(JSON matrix SET "${matrix}" include ${at} "${entry}")
  string(JSON jobs SET "${jobs}" ${job} "${matrix}")
endforeach()
set(tests "{}")
foreach(kind IN LISTS hosted_kinds)
  string(JSON tests SET "${tests}" ${kind} "\"${hosted_tests_${kind}}\"")
endforeach()

# One line each, as GITHUB_OUTPUT takes NAME=VALUE.
foreach(output jobs tests)
  string(REGEX REPLACE "[\n ]+" " " ${output} "${${output}}")
endforeach()
file(APPEND "$ENV{GITHUB_OUTPUT}" "hosted=${jobs}\ntests=${tests}\nname=${plan_name}\npackage=${plan_package}\n")
message(STATUS "The hosted homes: ${hosted}")
