/*
 * Tests and deletes files by their DOS attributes; the error code is read first, since attributes
 * count only when the query succeeded.
 */
#include "run/file_helpers.h"

#include "dos/dos_services.h"
#include "run/io_error.h"
#include "run/stop.h"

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
  // A read-only attribute would otherwise make the erase fail.
  SetAttributes(name, 0);
  EraseFile(name);
  CheckIo();
}

}  // namespace tenvo
