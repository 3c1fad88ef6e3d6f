# The project's facts, each read from the one place where it is written:
# project_facts(SOURCE) sets version and summary as project() in
# CMakeLists.txt names them, copyright, the licence's copyright line, and
# vendor, the copyright holders it names, who are the vendor of the
# packages and of the .exe; and
# release_url, the form of an address that the release's files are
# downloaded from, as the manifests name it: https:// for a release, file://
# for a package manager's trial on this machine, and nothing that a shell,
# Ruby or JSON would read otherwise.
set(release_url "^(https|file)://[^] \t\r\n\"'`$\\;]+$")

macro(project_facts source)
  file(READ ${source}/CMakeLists.txt facts_top)
  if(NOT facts_top MATCHES "project\\([^)]*VERSION[ \t\r\n]+([0-9.]+)")
    message(FATAL_ERROR "${source}/CMakeLists.txt: project() names no version")
  endif()
  set(version ${CMAKE_MATCH_1})
  if(NOT facts_top MATCHES "project\\([^)]*DESCRIPTION[ \t\r\n]+\"([^\"]+)\"")
    message(FATAL_ERROR "${source}/CMakeLists.txt: project() names no description")
  endif()
  set(summary ${CMAKE_MATCH_1})
  file(STRINGS ${source}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright \\([Cc]\\) [0-9, -]+ " "" vendor "${copyright}")
endmacro()
