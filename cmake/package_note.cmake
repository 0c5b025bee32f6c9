# The package-metadata note of a Linux program (src/package_note.cpp):
#   ordnames_package_note(TARGET TYPE)
# gives TARGET the note {"type":"TYPE","name":"ordnames","version":"VERSION"},
# VERSION being project()'s. TYPE names the package the program is built
# for: deb for the dynamically linked program of the Debian package, tar
# for the statically linked one of the Linux tarballs.
function(ordnames_package_note target type)
  set(dir "${PROJECT_BINARY_DIR}/package_note/${type}")
  set(json "{\"type\":\"${type}\",\"name\":\"ordnames\",\"version\":\"${PROJECT_VERSION}\"}")
  file(CONFIGURE OUTPUT "${dir}/package_metadata.h" @ONLY CONTENT [[
// Written by configure (cmake/package_note.cmake).
inline constexpr char package_metadata[] = R"(@json@)";
]])
  target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src/package_note.cpp")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()
