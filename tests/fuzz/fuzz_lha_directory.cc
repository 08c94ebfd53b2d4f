// The Lha directory reader on any bytes: it ends, leaves nothing pending, and a member it
// reports has a name of the description's length.
#include <cstdlib>

#include "archive/member_directories.h"
#include "base/io_error.h"
#include "tests/fuzz/fuzz_input_file.h"

using namespace tenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Str255 path(fuzz::DosPathOf(fuzz::WriteInput("archive.lha", data, size)));
  ByteFile file;
  if (!file.OpenReadingResult(path)) std::abort();
  DescriptionMembers members;
  bool listed = ReadLhaDirectory(file, members);
  if (IoErrorPending()) std::abort();
  if (members.diz.count > 0 && members.diz.stored_name.Length() != 11) std::abort();
  if (members.sdi.count > 0 && members.sdi.stored_name.Length() != 8) std::abort();
  (void)listed;
  file.Close();
  IoResult();
  return 0;
}
