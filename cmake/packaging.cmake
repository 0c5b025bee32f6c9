# Installation and the Debian package:
#   cmake --install BUILD --prefix PREFIX
#   cd BUILD && cpack -G DEB
# installs bin/ordnames, share/man/man1/ordnames.1 and, where the MS-DOS
# build exists, share/ordnames/ORDNAMES.COM.
include(GNUInstallDirs)

# The installed man page carries the version in its footer; the page in
# doc/ leaves it out, so the version is kept in project() alone.
set(ORDNAMES_MAN_SOURCE "${PROJECT_SOURCE_DIR}/doc/ordnames.1")
set(ORDNAMES_MAN_PAGE "${PROJECT_BINARY_DIR}/doc/ordnames.1")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORDNAMES_MAN_SOURCE}")
file(READ "${ORDNAMES_MAN_SOURCE}" _ordnames_man)
string(REGEX REPLACE "(\n\\.TH [^\n]*)\"ordnames\"" "\\1\"ordnames ${PROJECT_VERSION}\""
  _ordnames_man "${_ordnames_man}")
file(WRITE "${ORDNAMES_MAN_PAGE}.new" "${_ordnames_man}")
file(COPY_FILE "${ORDNAMES_MAN_PAGE}.new" "${ORDNAMES_MAN_PAGE}" ONLY_IF_DIFFERENT)
file(REMOVE "${ORDNAMES_MAN_PAGE}.new")
unset(_ordnames_man)

if(TARGET ordnames)
  install(TARGETS ordnames RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${ORDNAMES_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()
if(TARGET ordnames_com)
  install(FILES "${CMAKE_BINARY_DIR}/ORDNAMES.COM"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/ordnames")
endif()

set(CPACK_PACKAGE_NAME ordnames)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "ordnames developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "ordnames is a filter for disassembly listings of 16-bit Windows programs.
It copies a listing from standard input to standard output and appends the
name of the imported function to every call by ordinal, such as
\"call far ptr imp KERNEL.3\", from built-in tables of 13 modules and 1024
names. Input and output are MS-DOS text.")
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/" "/\\.cache/")

find_program(ORDNAMES_DPKG dpkg)
if(ORDNAMES_DPKG AND NOT CMAKE_CROSSCOMPILING)
  list(APPEND CPACK_GENERATOR DEB)
  execute_process(COMMAND "${ORDNAMES_DPKG}" --print-architecture
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
    OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# The address the project's commits are made under.
set(ORDNAMES_PACKAGE_MAINTAINER
  "ordnames maintainers <maintainers@users.noreply.c-seed-e77a0490.example>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORDNAMES_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# Without dpkg-shlibdeps: the program links the C library alone (the core
# uses neither exceptions nor the C++ library).
find_program(ORDNAMES_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORDNAMES_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()

include(CPack)

if(BUILD_TESTING)
  set(_ordnames_program "")
  if(TARGET ordnames)
    set(_ordnames_program "$<TARGET_FILE:ordnames>")
  endif()
  add_test(NAME man_page
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/doc_test.sh"
      "${ORDNAMES_MAN_SOURCE}" "${PROJECT_SOURCE_DIR}" ${_ordnames_program})
  set_tests_properties(man_page PROPERTIES SKIP_RETURN_CODE 77)
  unset(_ordnames_program)

  if(TARGET ordnames)
    set(_ordnames_com "")
    if(TARGET ordnames_com)
      set(_ordnames_com "${CMAKE_BINARY_DIR}/ORDNAMES.COM")
    endif()
    foreach(mode install deb)
      add_test(NAME package_${mode}
        COMMAND bash "${PROJECT_SOURCE_DIR}/tests/package_test.sh" ${mode}
          "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}"
          ${_ordnames_com})
    endforeach()
    unset(_ordnames_com)
    # cpack runs the build's install step too; keep the two apart.
    set_tests_properties(package_install package_deb PROPERTIES
      SKIP_RETURN_CODE 77 RESOURCE_LOCK ordnames_install)
  endif()
endif()
