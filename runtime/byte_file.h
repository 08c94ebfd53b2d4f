// Raw files in units of single bytes, for the files the program only examines (archive
// headers, image headers).
//
// Every failure latches the pending I/O error (io_error.h) and the operations run whether or
// not one is pending; the caller reads IoResult() where it wants to decide. Files are
// opened for reading only, so read-only files and read-only media can be examined.
#ifndef TENVO_RUNTIME_BYTE_FILE_H_
#define TENVO_RUNTIME_BYTE_FILE_H_

#include <cstddef>
#include <cstdint>

#include "base/short_string.h"

namespace tenvo {

class ByteFile {
 public:
  ByteFile() = default;
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  ~ByteFile();  // closes a file that is still open, leaving no error behind

  void Open(const Str255& name);
  // Opens the file and reads the latched result at once, which also takes a failure that was
  // pending from before. False when there was one: the file is then closed again and nothing
  // stays pending.
  bool OpenReadingResult(const Str255& name);
  // Reads up to count bytes at the current position; returns how many were delivered (0
  // after a failure). A short read is no failure.
  std::size_t Read(void* buffer, std::size_t count);
  // Sets the absolute position; a position at or beyond the end is no failure.
  void Seek(std::int64_t position);
  std::int64_t Position() const { return position_; }
  // The file's size in bytes (0 after a failure).
  std::int64_t Size();
  void Close();
  bool IsOpen() const { return handle_ >= 0; }

 private:
  int handle_ = -1;
  std::int64_t position_ = 0;
};

}  // namespace tenvo

#endif  // TENVO_RUNTIME_BYTE_FILE_H_
