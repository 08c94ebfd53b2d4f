#include "archive/scratch_room.h"

#include <string>

#include "base/io_error.h"
#include "base/stop.h"
#include "base/sysop_report.h"
#include "dos/dos_services.h"
#include "runtime/byte_file.h"

namespace tenvo {
namespace {

[[noreturn]] void StopForWantOfRoom(const std::string& reason) {
  NoteHostFailure(ScratchBaseForMessage(), reason);
  Stop(kExitIoCheck);
}

std::string MemberOf(const Str255& member, const Str255& archive) {
  return member.ToStd() + " of " + HostPathForMessage(archive);
}

}  // namespace

void StopUnlessRoomToExtract(const Str255& archive, const Str255& member, std::int64_t size) {
  if (ScratchRoomFor(size)) return;
  StopForWantOfRoom("no room in the scratch folder to extract " + MemberOf(member, archive) + " (" +
                    std::to_string(size) + " bytes): " + ScratchFreeText());
}

void StopIfShortOfRoom(const Str255& archive, const Str255& member, std::int64_t missing) {
  if (!ScratchRoomFor(missing < 0 ? 1 : missing)) {
    StopForWantOfRoom("the scratch folder ran out of room while " + MemberOf(member, archive) +
                      " was extracted: " + ScratchFreeText());
  }
}

std::int64_t ScratchFileSize(const char* scratch_name) {
  ByteFile file;
  if (!file.OpenReadingResult(scratch_name)) return -1;
  std::int64_t size = file.Size();
  bool known = IoResult() == 0;
  file.Close();
  IoResult();
  return known ? size : -1;
}

}  // namespace tenvo
