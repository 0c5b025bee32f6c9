# ordnames_skip_label_holds(OUT ITEM...): whether the skip label of a test
# holds, OUT being TRUE or FALSE. It holds while one of the ITEMs the test
# looks for when it runs is missing: a program (alternative names joined
# by "|") or an absolute path of a file; with no ITEM, always. Read by
# ctest, as it gives the labels, and by skip_list.
function(ordnames_skip_label_holds out)
  set(${out} TRUE PARENT_SCOPE)
  foreach(item IN LISTS ARGN)
    if(IS_ABSOLUTE "${item}")
      if(NOT EXISTS "${item}")
        return()
      endif()
    else()
      string(REPLACE "|" ";" names "${item}")
      unset(program)
      find_program(program NAMES ${names} NO_CACHE)
      if(NOT program)
        return()
      endif()
    endif()
  endforeach()
  if(ARGN)
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
