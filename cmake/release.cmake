# The release packages, made by one target outside ALL:
#   cmake --build BUILD --target packages
# leaves in BUILD/packages/
#   ordnames_VERSION_ARCH.deb          the Debian package (CPack, see packaging.cmake)
#   ordnames-VERSION-CPU-linux.tar.gz  a static Linux program, for this
#                                      processor and for aarch64: the folder
#                                      ordnames-VERSION-CPU-linux/ with
#                                      ordnames, ordnames.1, README.md, LICENSE
#   ordnames-VERSION-win64.zip         the folder ordnames-VERSION-win64/ with
#                                      ordnames.exe, README.TXT, LICENSE.TXT
#   ordnames-VERSION-win32.zip         the same for 32-bit Windows
#   ordnames-VERSION-dos.zip           a FreeDOS package: APPINFO/ORDNAMES.LSM,
#                                      BIN/ORDNAMES.COM, DOC/ORDNAMES/*.TXT
#   ordnames-VERSION-web.zip           the folder ordnames-VERSION-web/ with
#                                      ordnames.html, README.TXT, LICENSE.TXT
# Each package whose program or tool this machine lacks is left out, and
# the target says which and why. The text files of the zips are DOS text.

if(WIN32)
  return() # the Windows cross build; the native build packages its program
endif()

set(ORDNAMES_PACKAGES_DIR "${PROJECT_BINARY_DIR}/packages")
set(ORDNAMES_DEB_FILE "ordnames_${PROJECT_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb")
set(ORDNAMES_WIN64_ZIP "ordnames-${PROJECT_VERSION}-win64.zip")
set(ORDNAMES_WIN32_ZIP "ordnames-${PROJECT_VERSION}-win32.zip")
set(ORDNAMES_DOS_ZIP "ordnames-${PROJECT_VERSION}-dos.zip")
set(ORDNAMES_WEB_ZIP "ordnames-${PROJECT_VERSION}-web.zip")

find_program(ORDNAMES_ZIP zip)
find_program(ORDNAMES_TAR tar)

# The Linux tarballs: one for this processor, from the native build's
# ordnames_static, and one for each other processor of
# ORDNAMES_TARBALL_CROSS_CPUS, where its cross compiler is here
# (cmake/cross.cmake); each named by the processor as uname -m gives it.
set(ORDNAMES_NATIVE_CPU "${CMAKE_SYSTEM_PROCESSOR}")
set(ORDNAMES_TARBALL_CPUS "${ORDNAMES_NATIVE_CPU}")
foreach(_ordnames_cpu IN LISTS ORDNAMES_TARBALL_CROSS_CPUS)
  if(NOT _ordnames_cpu STREQUAL ORDNAMES_NATIVE_CPU)
    list(APPEND ORDNAMES_TARBALL_CPUS ${_ordnames_cpu})
  endif()
endforeach()
foreach(_ordnames_cpu IN LISTS ORDNAMES_TARBALL_CPUS)
  set(ORDNAMES_LINUX_${_ordnames_cpu}_TARBALL
    "ordnames-${PROJECT_VERSION}-${_ordnames_cpu}-linux.tar.gz")
endforeach()
set(ORDNAMES_LINUX_${ORDNAMES_NATIVE_CPU}_PROGRAM "${CMAKE_BINARY_DIR}/static/ordnames")

# Why each package cannot be made here; empty where it can.
set(_ordnames_no_deb "")
set(_ordnames_no_win64 "")
set(_ordnames_no_win32 "")
set(_ordnames_no_dos "")
set(_ordnames_no_web "")
set(_ordnames_no_release "")
if(ORDNAMES_SANITIZE OR ORDNAMES_FUZZ)
  set(_ordnames_no_release "sanitizer and fuzzing builds make no release packages")
elseif(CMAKE_CROSSCOMPILING)
  set(_ordnames_no_release "the native build makes them")
endif()
if(_ordnames_no_release)
  set(_ordnames_no_deb "${_ordnames_no_release}")
  set(_ordnames_no_win64 "${_ordnames_no_release}")
  set(_ordnames_no_win32 "${_ordnames_no_release}")
  set(_ordnames_no_dos "${_ordnames_no_release}")
  set(_ordnames_no_web "${_ordnames_no_release}")
elseif(NOT TARGET ordnames)
  set(_ordnames_no_deb "this build makes no native program")
elseif(NOT ORDNAMES_DPKG)
  set(_ordnames_no_deb "dpkg not found, which names the architecture (Debian package dpkg)")
endif()

# The Linux tarballs need their static program and tar (gzip the
# packaging needs anyway).
set(_ordnames_package_keys deb)
foreach(_ordnames_cpu IN LISTS ORDNAMES_TARBALL_CPUS)
  set(_ordnames_key linux_${_ordnames_cpu})
  list(APPEND _ordnames_package_keys ${_ordnames_key})
  set(_ordnames_no_${_ordnames_key} "${_ordnames_no_release}")
  if(_ordnames_no_release)
  elseif(_ordnames_cpu STREQUAL ORDNAMES_NATIVE_CPU AND NOT TARGET ordnames_static)
    set(_ordnames_no_${_ordnames_key} "this build makes no static program")
  elseif(NOT _ordnames_cpu STREQUAL ORDNAMES_NATIVE_CPU AND NOT TARGET ordnames_static_${_ordnames_cpu})
    set(_ordnames_no_${_ordnames_key}
      "no ${_ordnames_cpu} program without ${_ordnames_cpu}-linux-gnu-g++ (Debian package g++-${_ordnames_cpu}-linux-gnu)")
  elseif(NOT ORDNAMES_TAR)
    set(_ordnames_no_${_ordnames_key} "tar not found (Debian package tar)")
  endif()
endforeach()
list(APPEND _ordnames_package_keys win64 win32 dos web)
# How the summary and the skip labels name each package.
foreach(_ordnames_key IN LISTS _ordnames_package_keys)
  set(_ordnames_name_${_ordnames_key} "${_ordnames_key} package")
endforeach()
foreach(_ordnames_cpu IN LISTS ORDNAMES_TARBALL_CPUS)
  set(_ordnames_name_linux_${_ordnames_cpu} "${_ordnames_cpu}-linux tarball")
endforeach()

# The Windows zips: 64-bit and 32-bit (cmake/windows.cmake).
foreach(_ordnames_flavour win64 win32)
  if(_ordnames_flavour STREQUAL win64)
    set(_ordnames_target ordnames_exe)
    set(_ordnames_compiler "x86_64-w64-mingw32-g++-posix (Debian package g++-mingw-w64-x86-64-posix)")
  else()
    set(_ordnames_target ordnames_exe32)
    set(_ordnames_compiler "i686-w64-mingw32-g++-posix (Debian package g++-mingw-w64-i686-posix)")
  endif()
  if(_ordnames_no_${_ordnames_flavour})
  elseif(NOT TARGET ${_ordnames_target})
    set(_ordnames_no_${_ordnames_flavour} "no ordnames.exe without ${_ordnames_compiler}")
  elseif(NOT ORDNAMES_ZIP)
    set(_ordnames_no_${_ordnames_flavour} "zip not found (Debian package zip)")
  endif()
endforeach()
unset(_ordnames_compiler)

if(NOT _ordnames_no_dos)
  if(NOT TARGET ordnames_com)
    set(_ordnames_no_dos "no ORDNAMES.COM in this build")
  elseif(NOT ORDNAMES_ZIP)
    set(_ordnames_no_dos "zip not found (Debian package zip)")
  endif()
endif()

# The web zip: the page that cmake/wasm.cmake makes, where it can.
if(NOT _ordnames_no_web)
  if(NOT ORDNAMES_PAGE)
    set(_ordnames_no_web "this build makes no ordnames.html, which needs clang++ with the wasm32 target and wasm-ld (Debian packages clang and lld)")
  elseif(NOT ORDNAMES_ZIP)
    set(_ordnames_no_web "zip not found (Debian package zip)")
  endif()
endif()

# DOS text versions of the licence, the read-mes, the DOS manual and the
# LSM record.
set(_ordnames_text "${ORDNAMES_PACKAGING_DIR}/text")
configure_file(LICENSE "${_ordnames_text}/LICENSE.TXT" @ONLY NEWLINE_STYLE CRLF)
set(ORDNAMES_WINDOWS_KIND "64-bit Windows")
configure_file(packaging/windows/README.TXT.in "${_ordnames_text}/README.TXT" @ONLY NEWLINE_STYLE CRLF)
set(ORDNAMES_WINDOWS_KIND "32-bit Windows")
configure_file(packaging/windows/README.TXT.in "${_ordnames_text}/win32/README.TXT" @ONLY NEWLINE_STYLE CRLF)
unset(ORDNAMES_WINDOWS_KIND)
configure_file(packaging/dos/ORDNAMES.LSM.in "${_ordnames_text}/ORDNAMES.LSM" @ONLY NEWLINE_STYLE CRLF)
configure_file(packaging/dos/ORDNAMES.TXT.in "${_ordnames_text}/ORDNAMES.TXT" @ONLY NEWLINE_STYLE CRLF)
configure_file(packaging/web/README.TXT.in "${_ordnames_text}/web/README.TXT" @ONLY NEWLINE_STYLE CRLF)

set(_ordnames_packages_deps "")
foreach(_ordnames_target ordnames ordnames_static ordnames_compressed_docs ordnames_com
    ordnames_exe ordnames_exe32 ordnames_page)
  if(TARGET ${_ordnames_target})
    list(APPEND _ordnames_packages_deps ${_ordnames_target})
  endif()
endforeach()
foreach(_ordnames_cpu IN LISTS ORDNAMES_TARBALL_CPUS)
  if(TARGET ordnames_static_${_ordnames_cpu})
    list(APPEND _ordnames_packages_deps ordnames_static_${_ordnames_cpu})
  endif()
endforeach()

# The tarballs, for the script: TARBALL_CPUS and, for each, its file, its
# program and why it cannot be made.
set(_ordnames_tarball_config "set(TARBALL_CPUS ${ORDNAMES_TARBALL_CPUS})\n")
foreach(_ordnames_cpu IN LISTS ORDNAMES_TARBALL_CPUS)
  string(APPEND _ordnames_tarball_config
    "set(TARBALL_${_ordnames_cpu} [==[${ORDNAMES_LINUX_${_ordnames_cpu}_TARBALL}]==])\n"
    "set(TARBALL_${_ordnames_cpu}_PROGRAM [==[${ORDNAMES_LINUX_${_ordnames_cpu}_PROGRAM}]==])\n"
    "set(TARBALL_${_ordnames_cpu}_MISSING [==[${_ordnames_no_linux_${_ordnames_cpu}}]==])\n")
endforeach()

# What the script needs, written at configure time.
file(CONFIGURE OUTPUT "${ORDNAMES_PACKAGING_DIR}/packages_config.cmake" @ONLY CONTENT [[
set(OUT "@ORDNAMES_PACKAGES_DIR@")
set(WORK "@ORDNAMES_PACKAGING_DIR@/work")
set(BUILD "@PROJECT_BINARY_DIR@")
set(SOURCE "@PROJECT_SOURCE_DIR@")
set(RELEASE_EPOCH "@ORDNAMES_RELEASE_EPOCH@")
set(TEXT "@_ordnames_text@")
set(CPACK "@CMAKE_CPACK_COMMAND@")
set(ZIP "@ORDNAMES_ZIP@")
set(TAR "@ORDNAMES_TAR@")
set(GZIP "@ORDNAMES_GZIP@")
set(VERSION "@PROJECT_VERSION@")
set(README "@PROJECT_SOURCE_DIR@/README.md")
set(LICENSE "@PROJECT_SOURCE_DIR@/LICENSE")
@_ordnames_tarball_config@set(MAN_PAGE "@ORDNAMES_MAN_PAGE@")
set(DEB "@ORDNAMES_DEB_FILE@")
set(DEB_MISSING "@_ordnames_no_deb@")
set(WIN64_ZIP "@ORDNAMES_WIN64_ZIP@")
set(WIN64_MISSING "@_ordnames_no_win64@")
set(WIN64_EXE "@CMAKE_BINARY_DIR@/windows/ordnames.exe")
set(WIN32_ZIP "@ORDNAMES_WIN32_ZIP@")
set(WIN32_MISSING "@_ordnames_no_win32@")
set(WIN32_EXE "@CMAKE_BINARY_DIR@/windows32/ordnames.exe")
set(DOS_ZIP "@ORDNAMES_DOS_ZIP@")
set(DOS_MISSING "@_ordnames_no_dos@")
set(DOS_COM "@CMAKE_BINARY_DIR@/ORDNAMES.COM")
set(WEB_ZIP "@ORDNAMES_WEB_ZIP@")
set(WEB_MISSING "@_ordnames_no_web@")
set(WEB_PAGE "@ORDNAMES_PAGE@")
set(RELEASE_DATE "@ORDNAMES_RELEASE_DATE@")
]])

add_custom_target(packages
  COMMAND "${CMAKE_COMMAND}" "-DCONFIG=${ORDNAMES_PACKAGING_DIR}/packages_config.cmake"
    -P "${PROJECT_SOURCE_DIR}/cmake/make_packages.cmake"
  WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
  VERBATIM)
if(_ordnames_packages_deps)
  add_dependencies(packages ${_ordnames_packages_deps})
endif()

if(_ordnames_no_release)
  ordnames_summary_left_out("the release packages" "${_ordnames_no_release}")
else()
  foreach(_ordnames_package IN LISTS _ordnames_package_keys)
    if(_ordnames_no_${_ordnames_package})
      ordnames_summary_left_out("the ${_ordnames_name_${_ordnames_package}} (target packages)"
        "${_ordnames_no_${_ordnames_package}}")
    endif()
  endforeach()
endif()

if(BUILD_TESTING)
  # The tests of the packages share one run of the target.
  set(_ordnames_any_package FALSE)
  foreach(_ordnames_package IN LISTS _ordnames_package_keys)
    if(NOT _ordnames_no_${_ordnames_package})
      set(_ordnames_any_package TRUE)
    endif()
  endforeach()
  if(_ordnames_any_package)
    add_test(NAME packages_made
      COMMAND "${CMAKE_COMMAND}" --build "${PROJECT_BINARY_DIR}" --target packages)
    set_tests_properties(packages_made PROPERTIES
      FIXTURES_SETUP ordnames_packages RESOURCE_LOCK ordnames_install TIMEOUT 300)
  endif()

  # ordnames_package_test(NAME PACKAGE [UNLESS REASON]
  #                       [NEEDS PROGRAM DEBIAN_PACKAGE...] COMMAND...):
  # a test of the package (deb, linux_CPU, win64, win32, dos, web),
  # skipped with the reason where the package is not made, or with REASON
  # where that is given (not empty). The programs under NEEDS are those
  # the test runs; it looks for them itself, and the summary names the
  # first that is missing.
  function(ordnames_package_test name package)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "UNLESS" "NEEDS;COMMAND")
    set(missing "")
    if(_ordnames_no_release)
      set(missing "no release packages: ${_ordnames_no_release}")
    elseif(_ordnames_no_${package})
      set(missing "no ${_ordnames_name_${package}}: ${_ordnames_no_${package}}")
    elseif(arg_UNLESS)
      set(missing "${arg_UNLESS}")
    endif()
    if(missing)
      add_test(NAME ${name} COMMAND bash -c "echo 'skipped: ${missing}'; exit 77")
      ordnames_summary_skips(${name} "${missing}")
    else()
      add_test(NAME ${name} COMMAND ${arg_COMMAND})
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ordnames_packages)
      set(programs "")
      set(needs ${arg_NEEDS})
      while(needs)
        list(POP_FRONT needs program debian_package)
        list(APPEND programs ${program})
        string(MAKE_C_IDENTIFIER "ORDNAMES_${program}" variable)
        string(TOUPPER "${variable}" variable)
        find_program(${variable} ${program})
        mark_as_advanced(${variable})
        if(NOT ${variable} AND NOT missing)
          set(missing "${program} not found")
          set(missing_package ${debian_package})
        endif()
      endwhile()
      if(missing)
        ordnames_summary_skips(${name} "${missing}" ${missing_package} UNTIL_FOUND ${programs})
      endif()
    endif()
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endfunction()

  set(_ordnames_com "")
  if(TARGET ordnames_com)
    set(_ordnames_com "${CMAKE_BINARY_DIR}/ORDNAMES.COM")
  endif()
  ordnames_package_test(package_deb deb NEEDS dpkg-deb dpkg
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/package_test.sh" deb
      "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_DEB_FILE}" "${PROJECT_SOURCE_DIR}"
      "${PROJECT_VERSION}" ${_ordnames_com})
  ordnames_package_test(package_lintian deb NEEDS lintian lintian
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/package_test.sh" lintian
      "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_DEB_FILE}" "${PROJECT_SOURCE_DIR}"
      "${PROJECT_VERSION}" ${_ordnames_com})

  # The tarballs: their files, and the programs in them, statically linked,
  # on the example listing and the case table: the native one in a root
  # that holds nothing else (chroot, as root), the others under qemu-user
  # with no libraries of their processor.
  set(_ordnames_tar_test bash "${PROJECT_SOURCE_DIR}/tests/package_tar_test.sh")
  execute_process(COMMAND id -u OUTPUT_VARIABLE _ordnames_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  foreach(_ordnames_cpu IN LISTS ORDNAMES_TARBALL_CPUS)
    set(_ordnames_tarball "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_LINUX_${_ordnames_cpu}_TARBALL}")
    ordnames_package_test(package_linux_${_ordnames_cpu} linux_${_ordnames_cpu}
      NEEDS readelf binutils
      COMMAND ${_ordnames_tar_test} contents "${_ordnames_tarball}" "${PROJECT_SOURCE_DIR}"
        "${PROJECT_VERSION}" ${_ordnames_cpu} "${ORDNAMES_MAN_PAGE}")
    if(_ordnames_cpu STREQUAL ORDNAMES_NATIVE_CPU)
      set(_ordnames_unless "")
      if(NOT _ordnames_uid STREQUAL "0")
        set(_ordnames_unless "not run as root, which chroot needs")
      endif()
      ordnames_package_test(package_linux_${_ordnames_cpu}_chroot linux_${_ordnames_cpu}
        UNLESS "${_ordnames_unless}" NEEDS chroot coreutils
        COMMAND ${_ordnames_tar_test} chroot "${_ordnames_tarball}" "${PROJECT_SOURCE_DIR}"
          "${ORDNAMES_CASES_DIR}" "${ORDNAMES_LONG_CASES_DIR}")
    else()
      ordnames_package_test(package_linux_${_ordnames_cpu}_qemu linux_${_ordnames_cpu}
        NEEDS qemu-${_ordnames_cpu} qemu-user
        COMMAND ${_ordnames_tar_test} qemu "${_ordnames_tarball}" "${PROJECT_SOURCE_DIR}"
          qemu-${_ordnames_cpu} "${ORDNAMES_CASES_DIR}" "${ORDNAMES_LONG_CASES_DIR}")
    endif()
  endforeach()
  unset(_ordnames_tar_test)
  unset(_ordnames_uid)
  unset(_ordnames_tarball)
  unset(_ordnames_unless)

  set(_ordnames_zip_test bash "${PROJECT_SOURCE_DIR}/tests/package_zip_test.sh")
  ordnames_package_test(package_win64 win64 NEEDS unzip unzip
    COMMAND ${_ordnames_zip_test} win64 "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_WIN64_ZIP}"
      "${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}" "${CMAKE_BINARY_DIR}/windows/ordnames.exe")
  ordnames_package_test(package_win32 win32 NEEDS unzip unzip
    COMMAND ${_ordnames_zip_test} win32 "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_WIN32_ZIP}"
      "${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}" "${CMAKE_BINARY_DIR}/windows32/ordnames.exe")
  ordnames_package_test(package_dos dos NEEDS unzip unzip
    COMMAND ${_ordnames_zip_test} dos "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_DOS_ZIP}"
      "${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}" "${CMAKE_BINARY_DIR}/ORDNAMES.COM")

  # The programs from the zips on the example listing, under Wine with the
  # Windows tests' prefix and server, and in DOSBox.
  if(TEST wine_start OR _ordnames_no_win64 OR _ordnames_no_release)
    ordnames_package_test(package_win64_wine win64 NEEDS unzip unzip
      COMMAND ${_ordnames_zip_test} wine "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_WIN64_ZIP}"
        "${PROJECT_SOURCE_DIR}" "${ORDNAMES_WINE64}" "${ORDNAMES_WINE_PREFIX}")
    if(TEST wine_start AND NOT _ordnames_no_win64)
      set_tests_properties(package_win64_wine PROPERTIES
        FIXTURES_REQUIRED "ordnames_wine;ordnames_packages" TIMEOUT 300)
    endif()
  else()
    add_test(NAME package_win64_wine
      COMMAND bash -c "echo 'skipped: wine64 or wineserver not found'; exit 77")
    ordnames_summary_skips(package_win64_wine "wine64 or wineserver not found" wine64)
    set_tests_properties(package_win64_wine PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  # The 32-bit program under Wine's 32-bit loader, in the 32-bit prefix.
  if(TEST wine32_start OR _ordnames_no_win32 OR _ordnames_no_release)
    ordnames_package_test(package_win32_wine win32 NEEDS unzip unzip
      COMMAND ${_ordnames_zip_test} wine "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_WIN32_ZIP}"
        "${PROJECT_SOURCE_DIR}" "${ORDNAMES_WINE32}" "${ORDNAMES_WINE32_PREFIX}")
    if(TEST wine32_start AND NOT _ordnames_no_win32)
      set_tests_properties(package_win32_wine PROPERTIES
        FIXTURES_REQUIRED "ordnames_wine32;ordnames_packages" TIMEOUT 300
        ENVIRONMENT WINEARCH=win32)
    endif()
  else()
    set(_ordnames_reason "the 32-bit Wine loader (/usr/lib/wine/wine) not found")
    add_test(NAME package_win32_wine COMMAND bash -c "echo 'skipped: ${_ordnames_reason}'; exit 77")
    ordnames_summary_skips(package_win32_wine "${_ordnames_reason}" wine32)
    set_tests_properties(package_win32_wine PROPERTIES SKIP_RETURN_CODE 77)
    unset(_ordnames_reason)
  endif()
  ordnames_package_test(package_dos_dosbox dos NEEDS unzip unzip dosbox dosbox
    COMMAND ${_ordnames_zip_test} dosbox "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_DOS_ZIP}"
      "${PROJECT_SOURCE_DIR}" $<TARGET_FILE:ordnames_screen_dump>
      $<TARGET_FILE:ordnames_runtime_test>)
  set_tests_properties(package_dos_dosbox PROPERTIES TIMEOUT 400)
  if(ORDNAMES_DOSBOX)
    set_tests_properties(package_dos_dosbox PROPERTIES
      ENVIRONMENT "ORDNAMES_DOSBOX=${ORDNAMES_DOSBOX}")
  endif()
  unset(_ordnames_zip_test)
  unset(_ordnames_com)

  # The web zip: its files, and the page in it the build's.
  ordnames_package_test(package_web web NEEDS unzip unzip
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/web/zip_test.sh"
      "${ORDNAMES_PACKAGES_DIR}/${ORDNAMES_WEB_ZIP}"
      "${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}" "${ORDNAMES_PAGE}")
endif()

unset(_ordnames_no_release)
unset(_ordnames_text)
unset(_ordnames_packages_deps)
unset(_ordnames_target)
unset(_ordnames_package)
unset(_ordnames_package_keys)
unset(_ordnames_any_package)
unset(_ordnames_key)
unset(_ordnames_cpu)
unset(_ordnames_flavour)
unset(_ordnames_tarball_config)
