# Builds for other processors: the core and the POSIX layer cross-compiled
# for each CPU in ORDNAMES_CROSS_CPUS (aarch64, and s390x, which is
# big-endian; neither takes the x86 SIMD paths) with Debian's cross
# toolchains, into cross/CPU/ under the build tree, and tested under
# qemu-user: the end-to-end case table (cases_CPU), the output for
# pseudo-random inputs against the native program's (random_CPU) and the
# unit tests, with GoogleTest built from the sources of libgtest-dev
# (unit_tests_CPU). Without the cross compiler or qemu, those tests are
# skipped with a message.

if(CMAKE_CROSSCOMPILING OR WIN32)
  return() # these builds themselves, or another cross build
endif()
if(ORDNAMES_SANITIZE OR ORDNAMES_FUZZ)
  ordnames_summary_left_out("the builds for other processors" "sanitizer and fuzzing builds make the native program alone")
  return()
endif()

set(ORDNAMES_CROSS_CPUS aarch64 s390x CACHE STRING
  "Processors to cross-build for and test under qemu-user")
set(ORDNAMES_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest sources, built for each processor of the unit tests")

include(ExternalProject)
set(_ordnames_toolchain "${PROJECT_SOURCE_DIR}/cmake/cross-linux-gnu.cmake")
# The inner builds get their share of make's jobs; other generators build
# the same targets through cmake.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(_ordnames_make "$(MAKE)")
else()
  set(_ordnames_make "${CMAKE_COMMAND}" --build . --target)
endif()

# The generator of the random inputs runs on the build machine.
if(BUILD_TESTING)
  add_executable(random_listing tests/cross/random_listing.cpp)
  set_target_properties(random_listing PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/cross")
  ordnames_warnings(random_listing)
endif()

foreach(_ordnames_cpu IN LISTS ORDNAMES_CROSS_CPUS)
  set(_ordnames_triplet ${_ordnames_cpu}-linux-gnu)
  set(_ordnames_dir "${CMAKE_BINARY_DIR}/cross/${_ordnames_cpu}")
  find_program(ORDNAMES_CROSS_CXX_${_ordnames_cpu} ${_ordnames_triplet}-g++)
  find_program(ORDNAMES_QEMU_${_ordnames_cpu}
    NAMES qemu-${_ordnames_cpu} qemu-${_ordnames_cpu}-static)
  set(_ordnames_cxx "${ORDNAMES_CROSS_CXX_${_ordnames_cpu}}")
  set(_ordnames_qemu "${ORDNAMES_QEMU_${_ordnames_cpu}}")
  set(_ordnames_unit "${BUILD_TESTING}")
  if(NOT EXISTS "${ORDNAMES_GTEST_SOURCE_DIR}/CMakeLists.txt")
    set(_ordnames_unit OFF)
  endif()

  set(_ordnames_program "")
  if(_ordnames_cxx)
    set(_ordnames_program "${_ordnames_dir}/ordnames")
    set(_ordnames_args
      "-DCMAKE_TOOLCHAIN_FILE=${_ordnames_toolchain}"
      "-DORDNAMES_CROSS_CPU=${_ordnames_cpu}"
      -DCMAKE_BUILD_TYPE=Release)
    ordnames_summary_built("the ${_ordnames_cpu} build")
    set(_ordnames_targets ordnames)
    set(_ordnames_depends "")
    if(_ordnames_unit)
      # GoogleTest for the target, installed where the build finds it.
      set(_ordnames_gtest "${CMAKE_BINARY_DIR}/cross/googletest-${_ordnames_cpu}")
      ExternalProject_Add(googletest_${_ordnames_cpu}
        SOURCE_DIR "${ORDNAMES_GTEST_SOURCE_DIR}"
        BINARY_DIR "${_ordnames_gtest}/build"
        PREFIX "${CMAKE_BINARY_DIR}/cross/project-googletest-${_ordnames_cpu}"
        CMAKE_ARGS ${_ordnames_args}
          -DBUILD_GMOCK=OFF
          -DCMAKE_INSTALL_LIBDIR=lib
          "-DCMAKE_INSTALL_PREFIX=${_ordnames_gtest}/install"
        # Into the build tree even when an install into a staging tree
        # (DESTDIR, as cpack sets it) builds everything.
        INSTALL_COMMAND "${CMAKE_COMMAND}" -E env --unset=DESTDIR
          "${CMAKE_COMMAND}" --install .)
      list(APPEND _ordnames_args -DBUILD_TESTING=ON -DORDNAMES_SUB_BUILD=ON
        "-DGTest_DIR=${_ordnames_gtest}/install/lib/cmake/GTest")
      list(APPEND _ordnames_targets unit_tests)
      set(_ordnames_depends googletest_${_ordnames_cpu})
    else()
      list(APPEND _ordnames_args -DBUILD_TESTING=OFF -DORDNAMES_SUB_BUILD=ON)
    endif()
    ExternalProject_Add(ordnames_${_ordnames_cpu}
      SOURCE_DIR "${PROJECT_SOURCE_DIR}"
      BINARY_DIR "${_ordnames_dir}"
      PREFIX "${CMAKE_BINARY_DIR}/cross/project-${_ordnames_cpu}"
      CMAKE_ARGS ${_ordnames_args}
      BUILD_COMMAND ${_ordnames_make} ${_ordnames_targets}
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      DEPENDS ${_ordnames_depends}
      BUILD_BYPRODUCTS "${_ordnames_program}")
  else()
    ordnames_summary_left_out("the ${_ordnames_cpu} build" "${_ordnames_triplet}-g++ not found"
      g++-${_ordnames_triplet})
  endif()

  if(BUILD_TESTING)
    set(_ordnames_package "")
    set(_ordnames_tests cases_${_ordnames_cpu} random_${_ordnames_cpu}
      unit_tests_${_ordnames_cpu})
    if(NOT _ordnames_program)
      set(_ordnames_missing "${_ordnames_triplet}-g++ not found")
      set(_ordnames_package g++-${_ordnames_triplet})
    elseif(NOT _ordnames_qemu)
      set(_ordnames_missing "qemu-${_ordnames_cpu} not found")
      set(_ordnames_package qemu-user)
    else()
      set(_ordnames_missing "")
      # The programs run with the target's libraries from the toolchain;
      # the tests skip when qemu has gone since.
      set(_ordnames_run bash "${PROJECT_SOURCE_DIR}/tests/cross/with_qemu.sh"
        "${_ordnames_qemu}" /usr/${_ordnames_triplet})
      add_test(NAME cases_${_ordnames_cpu}
        COMMAND ${_ordnames_run} bash "${PROJECT_SOURCE_DIR}/tests/run_cases.sh"
          "${ORDNAMES_CASES_DIR}" "${ORDNAMES_LONG_CASES_DIR}"
          -- "${_ordnames_qemu}" "${_ordnames_program}")
      # Inputs of about 6 MB in all, for which the native program's output
      # is the reference.
      add_test(NAME random_${_ordnames_cpu}
        COMMAND ${_ordnames_run} bash "${PROJECT_SOURCE_DIR}/tests/cross/random_compare.sh"
          $<TARGET_FILE:random_listing> 8 512 $<TARGET_FILE:ordnames>
          -- "${_ordnames_qemu}" "${_ordnames_program}")
      set_tests_properties(cases_${_ordnames_cpu} random_${_ordnames_cpu}
        PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
      list(REMOVE_ITEM _ordnames_tests cases_${_ordnames_cpu} random_${_ordnames_cpu})
      if(_ordnames_unit)
        add_test(NAME unit_tests_${_ordnames_cpu}
          COMMAND ${_ordnames_run} "${_ordnames_qemu}" "${_ordnames_dir}/tests/unit_tests")
        set_tests_properties(unit_tests_${_ordnames_cpu} PROPERTIES
          SKIP_RETURN_CODE 77 TIMEOUT 300)
        list(REMOVE_ITEM _ordnames_tests unit_tests_${_ordnames_cpu})
      else()
        set(_ordnames_missing "no GoogleTest sources in ${ORDNAMES_GTEST_SOURCE_DIR}")
        set(_ordnames_package libgtest-dev)
      endif()
    endif()
    if(_ordnames_tests)
      ordnames_summary_skips("${_ordnames_tests}" "${_ordnames_missing}" ${_ordnames_package})
    endif()
    foreach(_ordnames_test IN LISTS _ordnames_tests)
      add_test(NAME ${_ordnames_test}
        COMMAND bash -c "echo 'skipped: ${_ordnames_missing}'; exit 77")
      set_tests_properties(${_ordnames_test} PROPERTIES SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endforeach()

# The programs of the Linux tarballs for other processors (ordnames_static,
# linked statically), each built by itself for the target packages alone,
# into cross/CPU-static/: the tests above use the builds with GoogleTest.
set(ORDNAMES_TARBALL_CROSS_CPUS aarch64 CACHE STRING
  "Processors other than this one to make a Linux tarball for")
foreach(_ordnames_cpu IN LISTS ORDNAMES_TARBALL_CROSS_CPUS)
  if(_ordnames_cpu STREQUAL CMAKE_SYSTEM_PROCESSOR)
    continue() # the native build's own
  endif()
  find_program(ORDNAMES_CROSS_CXX_${_ordnames_cpu} ${_ordnames_cpu}-linux-gnu-g++)
  if(ORDNAMES_CROSS_CXX_${_ordnames_cpu})
    set(_ordnames_dir "${CMAKE_BINARY_DIR}/cross/${_ordnames_cpu}-static")
    set(ORDNAMES_LINUX_${_ordnames_cpu}_PROGRAM "${_ordnames_dir}/static/ordnames")
    ExternalProject_Add(ordnames_static_${_ordnames_cpu}
      SOURCE_DIR "${PROJECT_SOURCE_DIR}"
      BINARY_DIR "${_ordnames_dir}"
      PREFIX "${CMAKE_BINARY_DIR}/cross/project-${_ordnames_cpu}-static"
      CMAKE_ARGS
        "-DCMAKE_TOOLCHAIN_FILE=${_ordnames_toolchain}"
        "-DORDNAMES_CROSS_CPU=${_ordnames_cpu}"
        -DCMAKE_BUILD_TYPE=Release
        -DBUILD_TESTING=OFF
        -DORDNAMES_SUB_BUILD=ON
      BUILD_COMMAND ${_ordnames_make} ordnames_static
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      EXCLUDE_FROM_ALL ON
      BUILD_BYPRODUCTS "${ORDNAMES_LINUX_${_ordnames_cpu}_PROGRAM}")
  endif()
endforeach()

unset(_ordnames_toolchain)
unset(_ordnames_make)
unset(_ordnames_cpu)
unset(_ordnames_triplet)
unset(_ordnames_dir)
unset(_ordnames_cxx)
unset(_ordnames_qemu)
unset(_ordnames_run)
unset(_ordnames_unit)
unset(_ordnames_program)
unset(_ordnames_args)
unset(_ordnames_targets)
unset(_ordnames_depends)
unset(_ordnames_gtest)
unset(_ordnames_tests)
unset(_ordnames_missing)
unset(_ordnames_package)
unset(_ordnames_test)
