# Uninstalling what cmake --install put down:
#   cmake --build BUILD --target uninstall
# removes the files of BUILD/install_manifest.txt, the last install's
# (under DESTDIR where the environment sets it, as for the install),
# then each directory an install from this tree created, where it is empty
# now. Those directories are noted as the install begins (the ones it is
# about to create, in BUILD/install_directories.txt), so a directory that
# was there before, empty or not, stays.
#
# Included by the install rules, before the first of them: notes the
# directories, and adds the target. Run with -P by the target:
#   cmake -DBUILD=DIR -P uninstall.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  set(manifest "${BUILD}/install_manifest.txt")
  set(record "${BUILD}/install_directories.txt")
  if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "nothing to uninstall: no ${manifest} (cmake --install writes it)")
  endif()
  file(STRINGS "${manifest}" files)
  foreach(file IN LISTS files)
    set(file "$ENV{DESTDIR}${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      message(STATUS "Removing: ${file}")
      file(REMOVE "${file}")
    endif()
  endforeach()
  set(directories "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" directories)
  endif()
  # Deepest first, so that a parent is empty once its children are gone.
  list(SORT directories ORDER DESCENDING)
  set(kept "")
  foreach(noted IN LISTS directories)
    set(directory "$ENV{DESTDIR}${noted}")
    if(IS_DIRECTORY "${directory}")
      file(GLOB entries LIST_DIRECTORIES true "${directory}/*" "${directory}/.*")
      if(entries)
        string(APPEND kept "${noted}\n")
      else()
        message(STATUS "Removing: ${directory}")
        file(REMOVE_RECURSE "${directory}") # empty, as just seen
      endif()
    endif()
  endforeach()
  # What stays noted: the directories that still hold something.
  file(WRITE "${record}" "${kept}")
  return()
endif()

# The directories the install rules put files in, relative to the prefix
# unless absolute.
set(_ordnames_install_directories "")
foreach(_ordnames_directory IN ITEMS "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_MANDIR}/man1"
    "${CMAKE_INSTALL_DOCDIR}" "${CMAKE_INSTALL_DATADIR}/ordnames")
  string(APPEND _ordnames_install_directories " [[${_ordnames_directory}]]")
endforeach()
string(CONFIGURE [==[
set(_ordnames_record "@CMAKE_BINARY_DIR@/install_directories.txt")
# Those noted by an earlier install that are still there, and no others:
# a directory removed since is not this tree's any more.
set(_ordnames_created "")
if(EXISTS "${_ordnames_record}")
  file(STRINGS "${_ordnames_record}" _ordnames_noted)
  foreach(_ordnames_directory IN LISTS _ordnames_noted)
    if(IS_DIRECTORY "$ENV{DESTDIR}${_ordnames_directory}")
      list(APPEND _ordnames_created "${_ordnames_directory}")
    endif()
  endforeach()
endif()
foreach(_ordnames_directory IN ITEMS@_ordnames_install_directories@)
  if(NOT IS_ABSOLUTE "${_ordnames_directory}")
    set(_ordnames_directory "${CMAKE_INSTALL_PREFIX}/${_ordnames_directory}")
  endif()
  # This directory and each parent that is not there yet, noted without
  # DESTDIR, as the manifest notes the files.
  while(NOT IS_DIRECTORY "$ENV{DESTDIR}${_ordnames_directory}")
    list(APPEND _ordnames_created "${_ordnames_directory}")
    get_filename_component(_ordnames_parent "${_ordnames_directory}" DIRECTORY)
    if(_ordnames_parent STREQUAL _ordnames_directory)
      break()
    endif()
    set(_ordnames_directory "${_ordnames_parent}")
  endwhile()
endforeach()
list(REMOVE_DUPLICATES _ordnames_created)
list(JOIN _ordnames_created "\n" _ordnames_created)
file(WRITE "${_ordnames_record}" "${_ordnames_created}\n")
]==] _ordnames_note_directories @ONLY)
install(CODE "${_ordnames_note_directories}")
unset(_ordnames_note_directories)
unset(_ordnames_install_directories)
unset(_ordnames_directory)

if(BUILD_TESTING)
  add_test(NAME uninstall
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/uninstall_test.sh"
      "${CMAKE_COMMAND}" "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
  # Installs from this tree, as the package tests do; one at a time.
  set_tests_properties(uninstall PROPERTIES RESOURCE_LOCK ordnames_install)
endif()

add_custom_target(uninstall
  COMMAND "${CMAKE_COMMAND}" "-DBUILD=${CMAKE_BINARY_DIR}"
    -P "${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake"
  COMMENT "Removing what the last cmake --install of this tree put down"
  VERBATIM)
