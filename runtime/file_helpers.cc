/*
 * Answers questions about a name from its DOS attributes, which count only when the query left no
 * error, and ends the run on a failed deletion.
 */
#include "runtime/file_helpers.h"

#include "base/io_error.h"
#include "base/stop.h"
#include "dos/dos_services.h"

namespace tenvo {

void CheckIo() {
  if (IoResult() != 0) Stop(kExitIoCheck);
}

bool IsDirectory(const Str255& name) {
  std::uint8_t attributes = GetAttributes(name);
  return DosErrorCode() == 0 && (attributes & kAttrDirectory) != 0;
}

bool FileExists(const Str255& name) {
  std::uint8_t attributes = GetAttributes(name);
  return DosErrorCode() == 0 && (attributes & kAttrDirectory) == 0;
}

void DeleteIfExists(const Str255& name) {
  if (!FileExists(name)) return;
  // A read-only attribute would make the erase fail.
  SetAttributes(name, 0);
  EraseFile(name);
  CheckIo();
}

}  // namespace tenvo
