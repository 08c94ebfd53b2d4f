// Reading a file forward through one buffer, for a walk whose steps can be as small as two
// bytes: each byte of the file is asked of the host at most once, however the steps fall.
#ifndef TENVO_IMAGE_FORWARD_READER_H_
#define TENVO_IMAGE_FORWARD_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/byte_file.h"

namespace tenvo {

class ForwardReader {
 public:
  static constexpr std::size_t kWindowSize = 16 * 1024;

  explicit ForwardReader(ByteFile& file) : file_(file) {}
  ForwardReader(const ForwardReader&) = delete;
  ForwardReader& operator=(const ForwardReader&) = delete;

  // Copies the count bytes (at most kWindowSize) at the position into out. False when the
  // file ends before all of them, or a seek or read fails (the failure stays pending, as the
  // byte file's own failures do). A position before the last one given may need the host
  // again; the walks that use this only go forward.
  bool Get(std::int64_t position, std::uint8_t* out, std::size_t count) {
    // Most steps land inside what is held.
    if (start_ >= 0 && position >= start_ &&
        position - start_ + static_cast<std::int64_t>(count) <=
            static_cast<std::int64_t>(length_)) {
      std::memcpy(out, window_ + (position - start_), count);
      return true;
    }
    return GetFromFile(position, out, count);
  }

 private:
  bool GetFromFile(std::int64_t position, std::uint8_t* out, std::size_t count);

  ByteFile& file_;
  std::uint8_t window_[kWindowSize];
  std::int64_t start_ = -1;  // file position of window_[0]; -1 before the first read
  std::size_t length_ = 0;   // bytes held
  bool ended_ = false;       // the file ends right after what is held
};

}  // namespace tenvo

#endif  // TENVO_IMAGE_FORWARD_READER_H_
