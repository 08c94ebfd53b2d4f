# The Debian packages that building tenvo and running its extractors take, shared by
# tools/test.sh and tools/demo.sh so that the demo installs what the build needs. Sourced,
# not run.
# shellcheck disable=SC2034  # read by the scripts that source this file
# The compiler, CMake and make, and zlib's headers for the program's in-process inflate.
build_packages=(cmake g++ make zlib1g-dev)
# The real extractors that tenvo's shipped configuration names.
extractor_packages=(unzip 7zip lhasa nomarch unrar-free unar)
