/*
 * Converts ASCII letters between cases, byte by byte and without regard to locale.
 */
#include "dos/ascii_case.h"

namespace tenvo {

char FoldCase(char c) {
  // 'a' is 97, so it becomes 65, 'A'.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldCase(c);
  return out;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

}  // namespace tenvo
