# Installation and the Debian package:
#   cmake --install BUILD --prefix PREFIX
#   cd BUILD && cpack -G DEB
# installs bin/ordnames, the man page share/man/man1/ordnames.1.gz, the
# copyright file and changelog under share/doc/ordnames and, where the
# MS-DOS build has been made, share/ordnames/ORDNAMES.COM. The release
# packages (target packages) are made by cmake/release.cmake; a .deb from
# cpack alone carries the time of the build in its stamps.
include(GNUInstallDirs)

# The install step and cpack's staging install take what is built and
# build nothing more: the release packages need a few programs, and the
# test-only builds for other processors have no place in them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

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

# The address the project's commits are made under.
set(ORDNAMES_PACKAGE_MAINTAINER
  "ordnames maintainers <maintainers@users.noreply.c-seed-e77a0490.example>"
  CACHE STRING "Maintainer field of the Debian package")

# The changelog is the project's own (a native package). Its top entry
# takes the version from project(); a new version gets a new entry above
# it, and the old entry its version written out. The release date of the
# other packages is that entry's date.
set(ORDNAMES_PACKAGING_DIR "${PROJECT_BINARY_DIR}/packaging")
set(ORDNAMES_CHANGELOG "${ORDNAMES_PACKAGING_DIR}/debian/changelog")
configure_file(packaging/debian/changelog.in "${ORDNAMES_CHANGELOG}" @ONLY)
file(READ "${ORDNAMES_CHANGELOG}" _ordnames_changelog)
if(NOT _ordnames_changelog MATCHES
    "\n -- [^\n]*  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "ordnames: packaging/debian/changelog.in: no date in the top entry's trailer line")
endif()
set(_ordnames_year "${CMAKE_MATCH_3}")
math(EXPR _ordnames_day "${CMAKE_MATCH_1}")
set(_ordnames_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _ordnames_months "${CMAKE_MATCH_2}" _ordnames_month)
if(_ordnames_month LESS 0)
  message(FATAL_ERROR "ordnames: packaging/debian/changelog.in: no month ${CMAKE_MATCH_2}")
endif()
math(EXPR _ordnames_month "${_ordnames_month} + 1")
string(REGEX REPLACE "^(.)$" "0\\1" _ordnames_month "${_ordnames_month}")
string(REGEX REPLACE "^(.)$" "0\\1" _ordnames_day "${_ordnames_day}")
set(ORDNAMES_RELEASE_DATE "${_ordnames_year}-${_ordnames_month}-${_ordnames_day}")
# The same date as seconds since 1970 at midnight UTC, the packages' time
# stamps where the sources are no git checkout (days from the civil date).
math(EXPR _ordnames_m "1${_ordnames_month} - 100") # no leading zero
math(EXPR _ordnames_d "1${_ordnames_day} - 100")
set(_ordnames_y "${_ordnames_year}")
if(_ordnames_m LESS_EQUAL 2)
  math(EXPR _ordnames_y "${_ordnames_y} - 1")
endif()
math(EXPR _ordnames_era "${_ordnames_y} / 400")
math(EXPR _ordnames_yoe "${_ordnames_y} - ${_ordnames_era} * 400")
math(EXPR _ordnames_mp "(${_ordnames_m} + 9) % 12")
math(EXPR _ordnames_doy "(153 * ${_ordnames_mp} + 2) / 5 + ${_ordnames_d} - 1")
math(EXPR _ordnames_doe
  "${_ordnames_yoe} * 365 + ${_ordnames_yoe} / 4 - ${_ordnames_yoe} / 100 + ${_ordnames_doy}")
math(EXPR ORDNAMES_RELEASE_EPOCH
  "(${_ordnames_era} * 146097 + ${_ordnames_doe} - 719468) * 86400")
unset(_ordnames_m)
unset(_ordnames_d)
unset(_ordnames_y)
unset(_ordnames_era)
unset(_ordnames_yoe)
unset(_ordnames_mp)
unset(_ordnames_doy)
unset(_ordnames_doe)
unset(_ordnames_year)
unset(_ordnames_changelog)
unset(_ordnames_months)
unset(_ordnames_month)
unset(_ordnames_day)

# The machine-readable copyright file, with the licence text from LICENSE.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" _ordnames_license)
if(NOT _ordnames_license MATCHES "\nCopyright \\(c\\) ([^\n]*)\n\n(.*)$")
  message(FATAL_ERROR "ordnames: LICENSE has no copyright line followed by the licence text")
endif()
set(ORDNAMES_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" _ordnames_license)
string(REGEX REPLACE "\n\n" "\n.\n" _ordnames_license "${_ordnames_license}")
string(REPLACE "\n" "\n " ORDNAMES_LICENSE_DEP5 " ${_ordnames_license}")
configure_file(packaging/debian/copyright.in "${ORDNAMES_PACKAGING_DIR}/debian/copyright" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
unset(_ordnames_license)

if(TARGET ordnames)
  # Man page and changelog compressed as Debian has them (gzip -9n: no
  # name or time stamp inside, so the same input gives the same bytes).
  find_program(ORDNAMES_GZIP gzip REQUIRED)
  foreach(_ordnames_doc "${ORDNAMES_MAN_PAGE}" "${ORDNAMES_CHANGELOG}")
    add_custom_command(OUTPUT "${_ordnames_doc}.gz"
      COMMAND "${ORDNAMES_GZIP}" -9nkf "${_ordnames_doc}"
      DEPENDS "${_ordnames_doc}"
      VERBATIM)
  endforeach()
  unset(_ordnames_doc)
  add_custom_target(ordnames_compressed_docs ALL
    DEPENDS "${ORDNAMES_MAN_PAGE}.gz" "${ORDNAMES_CHANGELOG}.gz")
  # The program is not installed without its man page: a build of the
  # target ordnames alone makes both, so that an install after it works.
  add_dependencies(ordnames ordnames_compressed_docs)

  include(cmake/uninstall.cmake) # before the first install rule
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  install(TARGETS ordnames RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${ORDNAMES_MAN_PAGE}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${ORDNAMES_CHANGELOG}.gz" "${ORDNAMES_PACKAGING_DIR}/debian/copyright"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}")
  # Lintian's notes on the package, in the Debian package alone (cpack
  # installs this component as well; cmake --install leaves it out).
  install(FILES packaging/debian/lintian-overrides
    DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME ordnames
    COMPONENT debian EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};ordnames;ALL;/"
    "${PROJECT_BINARY_DIR};ordnames;debian;/")
endif()
# ORDNAMES.COM where the build has made it: a build of the target ordnames
# alone leaves it out, and the install then says so.
if(TARGET ordnames_com)
  set(_ordnames_com "${CMAKE_BINARY_DIR}/ORDNAMES.COM")
  install(FILES "${_ordnames_com}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/ordnames" OPTIONAL)
  install(CODE "if(NOT EXISTS \"${_ordnames_com}\")
  message(STATUS \"Not installing ORDNAMES.COM: not built (cmake --build ${CMAKE_BINARY_DIR} builds it)\")
endif()")
  unset(_ordnames_com)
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORDNAMES_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Control files 0644 (md5sums, control) as dpkg-deb makes them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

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
  find_program(ORDNAMES_GROFF groff)
  if(NOT ORDNAMES_GROFF)
    ordnames_summary_skips(man_page "groff not found" groff-base UNTIL_FOUND groff)
  endif()
  unset(_ordnames_program)

  if(TARGET ordnames)
    set(_ordnames_com "")
    if(TARGET ordnames_com)
      set(_ordnames_com "${CMAKE_BINARY_DIR}/ORDNAMES.COM")
    endif()
    add_test(NAME package_install
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/package_test.sh" install
        "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}"
        ${_ordnames_com})
    unset(_ordnames_com)
    # The program's package note, which readelf -n shows.
    add_test(NAME package_note
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/package_tar_test.sh" note
        "$<TARGET_FILE:ordnames>" "${PROJECT_VERSION}" deb)
    set_tests_properties(package_note PROPERTIES SKIP_RETURN_CODE 77)
    find_program(ORDNAMES_READELF readelf)
    mark_as_advanced(ORDNAMES_READELF)
    if(NOT ORDNAMES_READELF)
      ordnames_summary_skips(package_note "readelf not found" binutils UNTIL_FOUND readelf)
    endif()
    # cpack runs the build's install step too; keep the two apart.
    set_tests_properties(package_install PROPERTIES
      SKIP_RETURN_CODE 77 RESOURCE_LOCK ordnames_install)
  endif()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/release.cmake")
