# What the checks of the channels' manifests share: base, the download
# address URL ending in "/"; fail(TEXT...), which notes a failure and goes
# on; failed(WHAT), which stops naming every failure noted; and
# release_named(URL OUT), OUT the name of the file of DIR that URL names as
# base and a plain name, else empty.

set(base ${URL})
if(NOT base MATCHES "/$")
  string(APPEND base "/")
endif()
set(failures)
macro(fail)
  string(JOIN "" line ${ARGN})
  list(APPEND failures "${line}")
endmacro()
function(release_named url out)
  string(FIND "${url}" "${base}" at)
  string(REPLACE "${base}" "" name "${url}")
  if(NOT at EQUAL 0 OR name STREQUAL "" OR name MATCHES "/" OR NOT EXISTS ${DIR}/${name})
    set(name)
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()
macro(failed what)
  if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "${what} wrong:\n  ${failures}")
  endif()
endmacro()

# parsed(FILE KIND OUT): OUT is FILE as JSON, read by a real parser, Ruby's
# (KIND YAML: Psych, KIND JSON: its strict JSON parser), which refuses what
# winget's YAML parser and Scoop's JSON reader refuse, control characters
# among them. A file that it refuses fails the check, with the parser's
# words. RUBY names Ruby, else it is looked for on PATH.
if(NOT RUBY)
  find_program(RUBY ruby)
endif()
function(parsed file kind out)
  if(NOT RUBY)
    message(FATAL_ERROR "Reading ${file} needs Ruby (ruby), and there is none on PATH")
  endif()
  if(kind STREQUAL "YAML")
    set(read "YAML.safe_load(File.read(ARGV[0], encoding: 'UTF-8'))")
  else()
    set(read "JSON.parse(File.read(ARGV[0], encoding: 'UTF-8'))")
  endif()
  execute_process(COMMAND ${RUBY} -ryaml -rjson -e "print JSON.generate(${read})" ${file}
    OUTPUT_VARIABLE json ERROR_VARIABLE error RESULT_VARIABLE failed)
  if(failed)
    string(REGEX REPLACE "\n.*" "" error "${error}")
    message(FATAL_ERROR "${file} is not ${kind}, as Ruby's parser reads it: ${error}")
  endif()
  set(${out} "${json}" PARENT_SCOPE)
endfunction()
