// The ZIP directory reader and the in-process member reader on any bytes: nothing pending
// afterwards, a member read only at the size its directory gives, never more than the bound.
#include <cstdlib>
#include <string>

#include "archive/zip_directory.h"
#include "base/io_error.h"
#include "tests/fuzz/fuzz_input_file.h"

using namespace tenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Str255 path(fuzz::DosPathOf(fuzz::WriteInput("archive.zip", data, size)));
  ByteFile file;
  if (!file.OpenReadingResult(path)) std::abort();
  DescriptionMembers members;
  bool listed = ReadZipDirectory(file, members);
  if (IoErrorPending()) std::abort();
  if (listed) {
    for (const DescriptionMember* member : {&members.diz, &members.sdi}) {
      if (member->count == 0) continue;
      std::string bytes;
      ZipMemberRead read = ReadZipMember(file, *member, bytes);
      if (IoErrorPending()) std::abort();
      if (read == ZipMemberRead::kRead && (bytes.size() != static_cast<std::size_t>(member->size) ||
                                           bytes.size() > kLargestMemberInProcess)) {
        std::abort();
      }
      if (read != ZipMemberRead::kRead && !bytes.empty()) std::abort();
    }
  }
  file.Close();
  IoResult();
  return 0;
}
