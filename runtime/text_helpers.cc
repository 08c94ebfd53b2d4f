/*
 * Builds new texts and leaves the arguments unchanged; TwoDigits starts from DecimalText, and
 * TrimBoth chains the two one-sided trims, which share IsBlank.
 */
#include "runtime/text_helpers.h"

#include <string>

namespace tenvo {
namespace {

bool IsBlank(char c) {
  return c == '\0' || c == '\t' || c == ' ';
}

}  // namespace

Str255 DecimalText(std::int64_t value) {
  return Str255(std::to_string(value));
}

Str255 TwoDigits(std::uint16_t number) {
  Str255 text = DecimalText(number);
  if (text.Length() == 1) return "0" + text;
  return text;
}

Str255 LowerCase(const Str255& text) {
  Str255 out;
  for (std::size_t i = 0; i < text.Length(); ++i) {
    char c = text[i];
    // In ASCII a small letter lies 32 above its capital: 'A' is 65, 'a' is 97.
    out.Append(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  return out;
}

Str255 PadRight(const Str255& text, std::uint8_t width) {
  Str255 out = text;
  while (out.Length() < width) out.Append(' ');
  return out;
}

Str255 PadLeft(const Str255& text, std::uint8_t width) {
  if (text.Length() >= width) return text;
  Str255 out;
  // Counts from the present length: "abc" at width 5 gets two blanks, for i = 3 and 4.
  for (std::size_t i = text.Length(); i < width; ++i) out.Append(' ');
  out.Append(text.View());
  return out;
}

Str255 TrimRight(const Str255& text) {
  // The index is unsigned, so n > 0 is tested before n - 1 is used; an all-blank text ends at n =
  // 0 and gives an empty one.
  std::size_t n = text.Length();
  while (n > 0 && IsBlank(text[n - 1])) --n;
  return Str255(text.Slice(0, n));
}

Str255 TrimLeft(const Str255& text) {
  std::size_t i = 0;
  while (i < text.Length() && IsBlank(text[i])) ++i;
  return Str255(text.Slice(i, text.Length()));
}

Str255 TrimBoth(const Str255& text) {
  return TrimRight(TrimLeft(text));
}

}  // namespace tenvo
