# Makes the release packages into an emptied directory; run by the target
# packages (cmake/release.cmake) as
#   cmake -DCONFIG=BUILD/packaging/packages_config.cmake -P make_packages.cmake
# A package whose program or tool is missing is left out with a message;
# a tool that fails fails the run, after the other packages are made.
#
# The same commit gives the same bytes, wherever and whenever it is built:
# every time stamp in the packages is SOURCE_DATE_EPOCH, which is the
# commit's date unless the environment sets it (the top changelog entry's
# date where the sources are no git checkout); the zips list their entries
# in one order, with fixed modes and times in UTC.
include("${CONFIG}")

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "${RELEASE_EPOCH}")
  find_program(GIT git)
  if(GIT AND EXISTS "${SOURCE}/.git")
    execute_process(COMMAND "${GIT}" -C "${SOURCE}" log -1 --format=%ct
      OUTPUT_VARIABLE commit_time RESULT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(epoch "${commit_time}")
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
find_program(TOUCH touch)

# A tool found at configure time may have gone since.
if(ZIP AND NOT EXISTS "${ZIP}")
  set(reason "${ZIP} is gone (run cmake again)")
  if(NOT WIN64_MISSING)
    set(WIN64_MISSING "${reason}")
  endif()
  if(NOT WIN32_MISSING)
    set(WIN32_MISSING "${reason}")
  endif()
  if(NOT DOS_MISSING)
    set(DOS_MISSING "${reason}")
  endif()
  if(NOT WEB_MISSING)
    set(WEB_MISSING "${reason}")
  endif()
endif()
foreach(cpu IN LISTS TARBALL_CPUS)
  if(TAR AND NOT EXISTS "${TAR}" AND NOT TARBALL_${cpu}_MISSING)
    set(TARBALL_${cpu}_MISSING "${TAR} is gone (run cmake again)")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT}" "${WORK}")
file(MAKE_DIRECTORY "${OUT}" "${WORK}")
set(made "")
set(errors "")

# run(WHAT DIRECTORY COMMAND...): runs a tool in DIRECTORY; its output
# is shown only when it fails.
function(run what directory)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${directory}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message("${output}")
    set(errors "${errors}\n  ${what}: ${status}" PARENT_SCOPE)
    set(ok FALSE PARENT_SCOPE)
  else()
    set(ok TRUE PARENT_SCOPE)
  endif()
endfunction()

# zip_tree(ZIP DIRECTORY [OPTION...]): the files and directories under
# DIRECTORY, with their paths from there and in sorted order, into
# OUT/ZIP. Programs get mode 755, other files 644; all get the time
# SOURCE_DATE_EPOCH, which zip writes as the time of day in UTC. -X leaves
# out Unix owners and extra time stamps.
function(zip_tree zip directory)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${directory}" "${directory}/*")
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${directory}/${entry}" OR entry MATCHES "\\.(exe|COM)$")
      file(CHMOD "${directory}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${directory}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
  if(TOUCH)
    run("touch in ${directory}" "${directory}" "${TOUCH}" -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${entries})
  endif()
  run("zip of ${zip}" "${directory}" "${CMAKE_COMMAND}" -E env TZ=UTC
    "${ZIP}" -q -X ${ARGN} "${OUT}/${zip}" ${entries})
  if(ok)
    set(made ${made} "${zip}" PARENT_SCOPE)
  endif()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# The Debian package, by CPack. It runs the build's install step into its
# own staging tree. The modes of the package's members follow the umask,
# which is set to the usual one.
if(DEB_MISSING)
  message(STATUS "ordnames: left out ${DEB}: ${DEB_MISSING}")
else()
  run("cpack -G DEB" "${BUILD}" sh -c "umask 022 && exec \"$0\" \"$@\""
    "${CPACK}" -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${WORK}/deb")
  if(ok AND NOT EXISTS "${WORK}/deb/${DEB}")
    set(errors "${errors}\n  cpack made no ${DEB}")
  elseif(ok)
    file(RENAME "${WORK}/deb/${DEB}" "${OUT}/${DEB}")
    list(APPEND made "${DEB}")
  endif()
endif()

# The Linux tarballs, as release tarballs of command-line tools are laid
# out: one folder ordnames-VERSION-CPU-linux/ holding the static program,
# its man page (with the version in its footer), README.md and LICENSE.
# The program and the folder get mode 755, the rest 644; GNU tar writes
# the entries in sorted order, owned by root, with the time
# SOURCE_DATE_EPOCH, and gzip -n keeps no name or time.
foreach(cpu IN LISTS TARBALL_CPUS)
  set(tarball "${TARBALL_${cpu}}")
  if(TARBALL_${cpu}_MISSING)
    message(STATUS "ordnames: left out ${tarball}: ${TARBALL_${cpu}_MISSING}")
    continue()
  endif()
  set(top "ordnames-${VERSION}-${cpu}-linux")
  set(stage "${WORK}/${top}.files")
  file(MAKE_DIRECTORY "${stage}/${top}")
  file(COPY_FILE "${TARBALL_${cpu}_PROGRAM}" "${stage}/${top}/ordnames")
  file(COPY_FILE "${MAN_PAGE}" "${stage}/${top}/ordnames.1")
  file(COPY_FILE "${README}" "${stage}/${top}/README.md")
  file(COPY_FILE "${LICENSE}" "${stage}/${top}/LICENSE")
  foreach(entry "${top}" "${top}/ordnames")
    file(CHMOD "${stage}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  foreach(entry ordnames.1 README.md LICENSE)
    file(CHMOD "${stage}/${top}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  run("tar of ${tarball}" "${stage}" "${TAR}" --create --file "${WORK}/${top}.tar"
    --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
    "--mtime=@$ENV{SOURCE_DATE_EPOCH}" "${top}")
  if(ok)
    execute_process(COMMAND "${GZIP}" -9n -c "${WORK}/${top}.tar"
      OUTPUT_FILE "${OUT}/${tarball}" RESULT_VARIABLE status)
    if(status EQUAL 0)
      list(APPEND made "${tarball}")
    else()
      set(errors "${errors}\n  gzip of ${tarball}: ${status}")
    endif()
  endif()
endforeach()

# program_zip(ZIP MISSING PROGRAM NAME README): a program as NAME and two
# DOS text files, README.TXT and LICENSE.TXT, side by side in one folder
# named after the zip, in OUT/ZIP; left out with a message when MISSING
# says why.
function(program_zip zip missing program name readme)
  if(missing)
    message(STATUS "ordnames: left out ${zip}: ${missing}")
    return()
  endif()
  set(stage "${WORK}/${zip}.files")
  string(REGEX REPLACE "\\.zip$" "" top "${zip}")
  file(MAKE_DIRECTORY "${stage}/${top}")
  file(COPY_FILE "${program}" "${stage}/${top}/${name}")
  file(COPY_FILE "${readme}" "${stage}/${top}/README.TXT")
  file(COPY_FILE "${TEXT}/LICENSE.TXT" "${stage}/${top}/LICENSE.TXT")
  zip_tree("${zip}" "${stage}")
  set(made ${made} PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# The Windows zips and the web zip.
program_zip("${WIN64_ZIP}" "${WIN64_MISSING}" "${WIN64_EXE}" ordnames.exe "${TEXT}/README.TXT")
program_zip("${WIN32_ZIP}" "${WIN32_MISSING}" "${WIN32_EXE}" ordnames.exe "${TEXT}/win32/README.TXT")
program_zip("${WEB_ZIP}" "${WEB_MISSING}" "${WEB_PAGE}" ordnames.html "${TEXT}/web/README.TXT")

# The FreeDOS package, with the manual written for DOS
# (packaging/dos/ORDNAMES.TXT.in).
if(DOS_MISSING)
  message(STATUS "ordnames: left out ${DOS_ZIP}: ${DOS_MISSING}")
else()
  set(stage "${WORK}/dos")
  file(MAKE_DIRECTORY "${stage}/APPINFO" "${stage}/BIN" "${stage}/DOC/ORDNAMES")
  file(COPY_FILE "${TEXT}/ORDNAMES.LSM" "${stage}/APPINFO/ORDNAMES.LSM")
  file(COPY_FILE "${DOS_COM}" "${stage}/BIN/ORDNAMES.COM")
  file(COPY_FILE "${TEXT}/LICENSE.TXT" "${stage}/DOC/ORDNAMES/LICENSE.TXT")
  file(COPY_FILE "${TEXT}/ORDNAMES.TXT" "${stage}/DOC/ORDNAMES/ORDNAMES.TXT")
  # -k: names and attributes as DOS keeps them, the entries marked as
  # made under DOS.
  zip_tree("${DOS_ZIP}" "${stage}" -k)
endif()

file(REMOVE_RECURSE "${WORK}")
foreach(package IN LISTS made)
  message(STATUS "ordnames: made ${OUT}/${package}")
endforeach()
if(errors)
  message(FATAL_ERROR "ordnames: making the packages failed:${errors}")
endif()
