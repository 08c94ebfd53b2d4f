// ASCII letter case, the only case DOS names know: every other byte stays as it is.
#ifndef TENVO_DOS_ASCII_CASE_H_
#define TENVO_DOS_ASCII_CASE_H_

#include <string>
#include <string_view>

namespace tenvo {

char FoldCase(char c);
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

}  // namespace tenvo

#endif  // TENVO_DOS_ASCII_CASE_H_
