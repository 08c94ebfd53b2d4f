// One fuzz body for the member directory readers of the plain-header families: the reader on
// any bytes ends, leaves nothing pending, and a member it reports has a name that ends in the
// description's.
#ifndef TENVO_TESTS_FUZZ_FUZZ_MEMBER_DIRECTORY_H_
#define TENVO_TESTS_FUZZ_FUZZ_MEMBER_DIRECTORY_H_

#include <cstdlib>
#include <string_view>

#include "archive/member_directories.h"
#include "base/io_error.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace tenvo::fuzz {

inline int FuzzMemberDirectory(const std::uint8_t* data, std::size_t size, const char* file_name,
                               bool (*read)(ByteFile&, DescriptionMembers&)) {
  Str255 path(DosPathOf(WriteInput(file_name, data, size)));
  ByteFile file;
  if (!file.OpenReadingResult(path)) std::abort();
  DescriptionMembers members;
  bool listed = read(file, members);
  if (IoErrorPending()) std::abort();
  // A TAR's "./FILE_ID.DIZ" is at the top too: the stored name ends in the description's.
  auto ends_in = [](const Str255& stored, std::string_view name) {
    return stored.Length() >= name.size() &&
           IsNameInAnyCase(stored.View().substr(stored.Length() - name.size()), name);
  };
  if (members.diz.count > 0 && !ends_in(members.diz.stored_name, "FILE_ID.DIZ")) std::abort();
  if (members.sdi.count > 0 && !ends_in(members.sdi.stored_name, "DESC.SDI")) std::abort();
  (void)listed;
  file.Close();
  IoResult();
  return 0;
}

}  // namespace tenvo::fuzz

#endif  // TENVO_TESTS_FUZZ_FUZZ_MEMBER_DIRECTORY_H_
