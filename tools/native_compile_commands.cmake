# Writes the entries of a build's compile_commands.json that compile src/
# for the host: without the MS-DOS build's 16-bit entries (-m16) and
# src/dos/, which static_analysis.sh does not cover. Also writes the list
# of their files, one a line.
#   cmake -DIN=BUILD/compile_commands.json -DOUT=DIR -P native_compile_commands.cmake
file(READ "${IN}" commands)
string(JSON count LENGTH "${commands}")
set(kept "")
set(separator "")
set(files "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON entry GET "${commands}" ${i})
    string(JSON source GET "${entry}" file)
    string(JSON command ERROR_VARIABLE no_command GET "${entry}" command)
    if(no_command)
      string(JSON command GET "${entry}" arguments)
    endif()
    if(source MATCHES "/src/" AND NOT source MATCHES "/src/dos/"
       AND NOT command MATCHES "-m16")
      string(APPEND kept "${separator}${entry}")
      set(separator ",\n")
      string(APPEND files "${source}\n")
    endif()
  endforeach()
endif()
file(WRITE "${OUT}/compile_commands.json" "[\n${kept}\n]\n")
file(WRITE "${OUT}/files.txt" "${files}")
