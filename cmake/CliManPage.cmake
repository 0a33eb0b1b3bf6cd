# Writes the manual page of hillwright-cli from the program's own --help and
# --version, so the page says what the program says and has no text of its
# own to fall behind. Run as a script:
#   cmake -DPROGRAM=<hillwright-cli> -DOUTPUT=<hillwright-cli.1>
#         -DDATA_DIR=<share/hillwright as installed> -P CliManPage.cmake
#
# The help is CLI11's: a description line, "Usage: ...", then sections
# ("Positionals:", "Options:") of entries, each an option's names and value
# two spaces in, its text after two or more spaces or on lines indented
# further.
foreach(var PROGRAM OUTPUT DATA_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CliManPage.cmake needs -D${var}=...")
  endif()
endforeach()

foreach(flag help version)
  execute_process(COMMAND "${PROGRAM}" --${flag} OUTPUT_VARIABLE ${flag}_text
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --${flag} failed (${status})")
  endif()
endforeach()
string(STRIP "${version_text}" version_text)

# Text made safe for roff: backslashes shown as such, every '-' a minus sign
# (options are typed with it), and no line that starts with a control character.
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Bold names, the value after them in italics: "-o,--output TEXT=terrain.map".
function(roff_entry out spec)
  string(FIND "${spec}" " " space)
  if(space EQUAL -1)
    set(names "${spec}")
    set(value "")
  else()
    string(SUBSTRING "${spec}" 0 ${space} names)
    math(EXPR rest_at "${space} + 1")
    string(SUBSTRING "${spec}" ${rest_at} -1 value)
  endif()
  roff_text(names "${names}")
  string(REPLACE "," "\\fR, \\fB" names "${names}")
  set(line "\\fB${names}\\fR")
  if(NOT value STREQUAL "")
    roff_text(value "${value}")
    string(APPEND line " \\fI${value}\\fR")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()


set(summary "")
set(usage "")
set(body "")
set(in_entry FALSE)
# Line by line, not as a CMake list: the text has semicolons and brackets of its own.
string(APPEND help_text "\n")
while(NOT help_text STREQUAL "")
  string(FIND "${help_text}" "\n" end)
  string(SUBSTRING "${help_text}" 0 ${end} line)
  math(EXPR next "${end} + 1")
  string(SUBSTRING "${help_text}" ${next} -1 help_text)
  if(line MATCHES "^[ \t]*$")
    set(in_entry FALSE)
  elseif(line MATCHES "^Usage: (.*)$")
    set(usage "${CMAKE_MATCH_1}")
  elseif(usage STREQUAL "" AND summary STREQUAL "")
    set(summary "${line}")
  elseif(line MATCHES "^([A-Za-z][^:]*):$")
    string(TOUPPER "${CMAKE_MATCH_1}" section)
    if(section STREQUAL "POSITIONALS")
      set(section "ARGUMENTS")
    endif()
    string(APPEND body ".SH ${section}\n")
    set(in_entry FALSE)
  elseif(line MATCHES "^  [^ ]")
    string(SUBSTRING "${line}" 2 -1 entry)
    string(FIND "${entry}" "  " gap)
    set(text "")
    if(NOT gap EQUAL -1)
      string(SUBSTRING "${entry}" ${gap} -1 text)
      string(STRIP "${text}" text)
      string(SUBSTRING "${entry}" 0 ${gap} entry)
    endif()
    roff_entry(entry "${entry}")
    string(APPEND body ".TP\n${entry}\n")
    if(NOT text STREQUAL "")
      roff_text(text "${text}")
      string(APPEND body "${text}\n")
    endif()
    set(in_entry TRUE)
  elseif(in_entry AND line MATCHES "^   +(.*)$")
    roff_text(text "${CMAKE_MATCH_1}")
    string(APPEND body "${text}\n")
  else()
    message(FATAL_ERROR "${PROGRAM} --help: a line this page cannot place: '${line}'")
  endif()
endwhile()
if(summary STREQUAL "" OR usage STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help has no description or no Usage: line")
endif()

# The name line reads as a sentence without its full stop, the way whatis lists it.
string(REGEX REPLACE "\\.$" "" whatis "${summary}")
string(SUBSTRING "${whatis}" 0 1 first)
string(SUBSTRING "${whatis}" 1 -1 whatis_rest)
string(TOLOWER "${first}" first)
roff_text(whatis "${first}${whatis_rest}")
roff_text(summary "${summary}")
roff_text(usage "${usage}")
roff_text(data_dir "${DATA_DIR}")
roff_text(version "${version_text}")

file(WRITE "${OUTPUT}.tmp"
".\\\" Made from the output of hillwright-cli --help; edit the program, not this page.
.TH HILLWRIGHT\\-CLI 1 \"\" \"${version}\" \"User Commands\"
.SH NAME
hillwright\\-cli \\- ${whatis}
.SH SYNOPSIS
${usage}
.SH DESCRIPTION
${summary}
${body}.SH FILES
The program's own files are named where the Debian package puts them; an
installation built elsewhere keeps them
in share/hillwright below its prefix.
.TP
\\fI${data_dir}/samples\\fR
Sample height maps to try it on.
.TP
\\fI${data_dir}/help/main.html\\fR
The manual, with the figures, the limits and the route from a map to a level.
.SH SEE ALSO
\\fBhillwright\\fR(1)
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
