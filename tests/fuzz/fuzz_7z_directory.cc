// The 7-Zip directory reader on any bytes (see fuzz_member_directory.h).
#include "tests/fuzz/fuzz_member_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tenvo::fuzz::FuzzMemberDirectory(data, size, "archive.7z", tenvo::Read7zDirectory);
}
