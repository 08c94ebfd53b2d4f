#include "image/forward_reader.h"

#include <cstring>

#include "base/io_error.h"

namespace tenvo {

bool ForwardReader::GetFromFile(std::int64_t position, std::uint8_t* out, std::size_t count) {
  if (count > kWindowSize || position < 0) return false;
  std::int64_t end = start_ + static_cast<std::int64_t>(length_);
  if (start_ < 0 || position < start_ || position > end) {
    // Nothing held is of use: start afresh there, skipping what lies in between unread.
    file_.Seek(position);
    if (IoErrorPending()) return false;
    start_ = position;
    length_ = 0;
    ended_ = false;
  } else if (position + static_cast<std::int64_t>(count) > end) {
    // The bytes begin inside the window and go on beyond it: keep what is held of them and
    // read on from where the file stands.
    auto keep = static_cast<std::size_t>(end - position);
    std::memmove(window_, window_ + (position - start_), keep);
    start_ = position;
    length_ = keep;
  }
  auto offset = static_cast<std::size_t>(position - start_);
  if (offset + count > length_ && !ended_) {
    std::size_t wanted = kWindowSize - length_;
    std::size_t got = file_.Read(window_ + length_, wanted);
    if (IoErrorPending()) return false;
    length_ += got;
    // A read gives less than asked only at the end of the file.
    if (got < wanted) ended_ = true;
  }
  if (offset + count > length_) return false;
  std::memcpy(out, window_ + offset, count);
  return true;
}

}  // namespace tenvo
