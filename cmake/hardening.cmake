# Debian's hardening flags for the Linux program: fortified C library
# calls, a strong stack protector, format checks, and relocations made
# read-only at start-up (relro, bindnow). They come from dpkg-buildflags
# (package dpkg-dev) with every hardening feature on, less its debugging,
# optimisation and path-mapping flags, which this build sets itself; where
# dpkg-buildflags is missing, and in the builds for other processors, from
# the copy below, which is what it gives on Debian 12.
#   ordnames_harden(TARGET)
#   ordnames_strip_comment(TARGET)

set(ORDNAMES_HARDENING_COMPILE_FLAGS
  -Wdate-time -D_FORTIFY_SOURCE=2
  -fstack-protector-strong -Wformat -Werror=format-security)
set(ORDNAMES_HARDENING_LINK_FLAGS -Wl,-z,relro -Wl,-z,now)

find_program(ORDNAMES_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(ORDNAMES_DPKG_BUILDFLAGS)
if(ORDNAMES_DPKG_BUILDFLAGS AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      "${ORDNAMES_DPKG_BUILDFLAGS}" --export=sh
    OUTPUT_VARIABLE _ordnames_exports RESULT_VARIABLE _ordnames_status
    ERROR_QUIET)
  if(_ordnames_status EQUAL 0)
    # export NAME="FLAGS" lines; the flags hold no quotes.
    foreach(_ordnames_name CPPFLAGS CXXFLAGS LDFLAGS)
      string(REGEX MATCH "export ${_ordnames_name}=\"([^\"]*)\"" _ordnames_match
        "${_ordnames_exports}")
      separate_arguments(_ordnames_${_ordnames_name} UNIX_COMMAND "${CMAKE_MATCH_1}")
      list(FILTER _ordnames_${_ordnames_name} EXCLUDE REGEX
        "^-(g.*|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    endforeach()
    set(ORDNAMES_HARDENING_COMPILE_FLAGS ${_ordnames_CPPFLAGS} ${_ordnames_CXXFLAGS})
    set(ORDNAMES_HARDENING_LINK_FLAGS ${_ordnames_LDFLAGS})
  endif()
  unset(_ordnames_exports)
  unset(_ordnames_status)
  unset(_ordnames_name)
  unset(_ordnames_match)
  unset(_ordnames_CPPFLAGS)
  unset(_ordnames_CXXFLAGS)
  unset(_ordnames_LDFLAGS)
endif()

function(ordnames_harden target)
  if(WIN32 OR ORDNAMES_SANITIZE OR ORDNAMES_FUZZ)
    return()
  endif()
  # The C library warns about fortification without optimisation.
  set(compile "")
  foreach(flag IN LISTS ORDNAMES_HARDENING_COMPILE_FLAGS)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      list(APPEND compile "$<$<NOT:$<CONFIG:Debug>>:${flag}>")
    else()
      list(APPEND compile "${flag}")
    endif()
  endforeach()
  target_compile_options(${target} PRIVATE ${compile})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE ${ORDNAMES_HARDENING_LINK_FLAGS})
  endif()
endfunction()

# The .comment section holds only the versions of the compilers that made
# the objects (the C library's start-up files among them); Debian's
# packages leave it out.
function(ordnames_strip_comment target)
  if(CMAKE_OBJCOPY AND NOT WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_OBJCOPY}" --remove-section=.comment "$<TARGET_FILE:${target}>"
      VERBATIM)
  endif()
endfunction()
