# The same sources give the same bytes wherever they are built: file names
# that the compiler writes into objects (debugging information, __FILE__)
# are relative to the source tree and the build tree, not their paths on
# this machine. The build tree usually lies inside the source tree, so its
# mapping comes last, where it is tried first.
add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
