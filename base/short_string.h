// ShortString: a text of single-byte characters with a fixed capacity of at most 255.
//
// Every store keeps the first characters up to the capacity and drops the rest without
// notice; that is the only way texts are cut anywhere in the program, so no caller needs to
// count characters itself. Joining two texts gives a text of capacity 255.
#ifndef TENVO_BASE_SHORT_STRING_H_
#define TENVO_BASE_SHORT_STRING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tenvo {

template <std::size_t Cap>
class ShortString {
  static_assert(Cap >= 1 && Cap <= 255, "a ShortString holds at most 255 characters");

 public:
  static constexpr std::size_t kCapacity = Cap;

  ShortString() = default;
  // Copies only the characters in use: the rest of the buffer is never read.
  ShortString(const ShortString& other) : length_(other.length_) {
    if (length_ > 0) std::memcpy(data_, other.data_, length_);
  }
  ShortString& operator=(const ShortString& other) {
    length_ = other.length_;
    if (length_ > 0) std::memmove(data_, other.data_, length_);
    return *this;
  }
  ShortString(std::string_view text) { Assign(text); }               // NOLINT: cutting is the point
  ShortString(const char* text) { Assign(std::string_view(text)); }  // NOLINT
  ShortString(const std::string& text) { Assign(std::string_view(text)); }  // NOLINT
  ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  ShortString& operator=(const std::string& text) {
    Assign(std::string_view(text));
    return *this;
  }
  ShortString& operator=(const char* text) {
    Assign(std::string_view(text));
    return *this;
  }
  template <std::size_t M>
  ShortString(const ShortString<M>& other) {  // NOLINT: a store into another capacity cuts
    Assign(other.View());
  }
  template <std::size_t M>
  ShortString& operator=(const ShortString<M>& other) {
    Assign(other.View());
    return *this;
  }

  void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(text.size() < Cap ? text.size() : Cap);
    if (length_ > 0) std::memcpy(data_, text.data(), length_);
  }
  void Append(std::string_view text) {
    std::size_t room = Cap - length_;
    std::size_t n = text.size() < room ? text.size() : room;
    if (n > 0) std::memcpy(data_ + length_, text.data(), n);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }
  void Append(char c) {
    if (length_ < Cap) data_[length_++] = c;
  }
  // Keeps the first n characters (no effect when the text is not longer).
  void Truncate(std::size_t n) {
    if (n < length_) length_ = static_cast<std::uint8_t>(n);
  }
  void Clear() { length_ = 0; }

  ShortString& operator+=(std::string_view text) {
    Append(text);
    return *this;
  }
  template <std::size_t M>
  ShortString& operator+=(const ShortString<M>& text) {
    Append(text.View());
    return *this;
  }
  ShortString& operator+=(char c) {
    Append(c);
    return *this;
  }

  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  // 0-based access; callers stay below Length().
  char operator[](std::size_t i) const { return data_[i]; }
  unsigned char Byte(std::size_t i) const { return static_cast<unsigned char>(data_[i]); }
  char Last() const { return data_[length_ - 1]; }
  std::string_view View() const { return std::string_view(data_, length_); }
  std::string ToStd() const { return std::string(data_, length_); }
  // The text as characters first to first+count (0-based), cut at the end of the text.
  std::string_view Slice(std::size_t first, std::size_t count) const {
    if (first >= length_) return {};
    std::size_t n = length_ - first;
    return std::string_view(data_ + first, count < n ? count : n);
  }

  // Byte-for-byte comparison on unsigned codes, case-sensitive.
  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
  template <std::size_t M>
  friend bool operator==(const ShortString& a, const ShortString<M>& b) {
    return a.View() == b.View();
  }

  // Lets test frameworks show the text rather than the object's bytes.
  template <typename Stream>
  friend Stream& operator<<(Stream& out, const ShortString& text) {
    out << text.View();
    return out;
  }

 private:
  std::uint8_t length_ = 0;
  char data_[Cap];
};

using Str255 = ShortString<255>;  // general texts, full paths and directories
using Str80 = ShortString<80>;    // configuration lines
using Str12 = ShortString<12>;    // 8.3 names
using Str8 = ShortString<8>;      // archive kinds, name part of a path
using Str4 = ShortString<4>;      // extension part of a path, dot included

template <std::size_t A, std::size_t B>
Str255 operator+(const ShortString<A>& a, const ShortString<B>& b) {
  Str255 r(a.View());
  r.Append(b.View());
  return r;
}
template <std::size_t A>
Str255 operator+(const ShortString<A>& a, std::string_view b) {
  Str255 r(a.View());
  r.Append(b);
  return r;
}
template <std::size_t A>
Str255 operator+(std::string_view a, const ShortString<A>& b) {
  Str255 r(a);
  r.Append(b.View());
  return r;
}
template <std::size_t A>
Str255 operator+(const ShortString<A>& a, const char* b) {
  return a + std::string_view(b);
}
template <std::size_t A>
Str255 operator+(const char* a, const ShortString<A>& b) {
  return std::string_view(a) + b;
}

}  // namespace tenvo

#endif  // TENVO_BASE_SHORT_STRING_H_
