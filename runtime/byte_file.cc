/*
 * Reads raw bytes through one DOS handle, where a negative handle means closed. An operation that
 * fails latches its code and returns zero or nothing, so callers learn of it from IoResult. The
 * position is kept here beside the one DOS holds and changes only after a successful call.
 */
#include "runtime/byte_file.h"

#include "base/io_error.h"
#include "dos/dos_services.h"

namespace tenvo {

ByteFile::~ByteFile() {
  if (handle_ >= 0) DosClose(handle_);
}

void ByteFile::Open(const Str255& name) {
  if (handle_ >= 0) Close();
  position_ = 0;
  int handle = -1;
  int code = DosOpen(name, OpenAccess::kRead, handle);
  if (code != 0) {
    SetIoError(code);
    return;
  }
  handle_ = handle;
}

bool ByteFile::OpenReadingResult(const Str255& name) {
  Open(name);
  if (IoResult() == 0) return true;
  if (IsOpen()) {
    // The file can be open here, because the failure may be an older one. The second IoResult
    // takes whatever the close latched.
    Close();
    IoResult();
  }
  return false;
}

std::size_t ByteFile::Read(void* buffer, std::size_t count) {
  if (handle_ < 0) {
    SetIoError(kIoFileNotOpen);
    return 0;
  }
  std::size_t delivered = 0;
  int code = DosRead(handle_, buffer, count, delivered);
  if (code != 0) {
    SetIoError(code);
    return 0;
  }
  position_ += static_cast<std::int64_t>(delivered);
  return delivered;
}

void ByteFile::Seek(std::int64_t position) {
  if (handle_ < 0) {
    SetIoError(kIoFileNotOpen);
    return;
  }
  int code = DosSeek(handle_, position);
  if (code != 0) {
    SetIoError(code);
    return;
  }
  position_ = position;
}

std::int64_t ByteFile::Size() {
  if (handle_ < 0) {
    SetIoError(kIoFileNotOpen);
    return 0;
  }
  std::int64_t size = 0;
  int code = DosFileSize(handle_, size);
  if (code != 0) {
    SetIoError(code);
    return 0;
  }
  return size;
}

void ByteFile::Close() {
  if (handle_ < 0) {
    SetIoError(kIoFileNotOpen);
    return;
  }
  int code = DosClose(handle_);
  // The handle is given up even when closing failed, so that the destructor does not close it
  // again.
  handle_ = -1;
  SetIoError(code);
}

}  // namespace tenvo
