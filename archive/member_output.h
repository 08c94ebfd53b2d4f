// Where the in-process member decoders put their bytes: a bounded output, and the run-length
// stage of ARC's packed, squeezed and crunched methods in front of it.
#ifndef TENVO_ARCHIVE_MEMBER_OUTPUT_H_
#define TENVO_ARCHIVE_MEMBER_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace tenvo {

// Takes bytes up to one past the listed size; Put is false once that is passed.
class BoundedOutput {
 public:
  BoundedOutput(std::string& out, std::size_t listed_size) : out_(out), listed_(listed_size) {
    out_.clear();
  }
  bool Put(std::uint8_t byte) {
    if (out_.size() > listed_) return false;
    out_.push_back(static_cast<char>(byte));
    return out_.size() <= listed_;
  }
  bool Exact() const { return out_.size() == listed_; }

 private:
  std::string& out_;
  std::size_t listed_;
};

// 90 then a count N repeats the byte before N-1 more times; 90 then 0 is a 90 itself.
class RunExpander {
 public:
  explicit RunExpander(BoundedOutput& out) : out_(out) {}
  bool Put(std::uint8_t byte) {
    if (!after_flag_) {
      if (byte == kFlag) {
        after_flag_ = true;
        return true;
      }
      last_ = byte;
      have_last_ = true;
      return out_.Put(byte);
    }
    after_flag_ = false;
    if (byte == 0) {
      last_ = kFlag;
      have_last_ = true;
      return out_.Put(kFlag);
    }
    if (!have_last_) return false;  // a run of nothing
    for (unsigned i = 1; i < byte; ++i) {
      if (!out_.Put(last_)) return false;
    }
    return true;
  }
  // A flag left without its count is a cut stream.
  bool Complete() const { return !after_flag_; }

 private:
  static constexpr std::uint8_t kFlag = 0x90;
  BoundedOutput& out_;
  std::uint8_t last_ = 0;
  bool have_last_ = false;
  bool after_flag_ = false;
};

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_MEMBER_OUTPUT_H_
