#include "archive/extractor_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tenvo {
namespace {

// Which commands are plain words, started without a command interpreter: only letters,
// digits, "-_./=+,:@%" and blanks between them. Every other character may mean something to
// a shell (quoting, expansion, redirection, patterns, comments, line ends).
TEST(ExtractorRunTest, PlainWords) {
  for (const char* plain : {"unzip -o -j -C -qq", "7zz e -y -ssc-", "/usr/bin/arj e -y", "./x",
                            "tool --a=b,c:d@e%f+g", "  spaced   out  ", "x"}) {
    EXPECT_TRUE(IsPlainWords(plain)) << plain;
  }
  using namespace std::string_literals;
  const std::vector<std::string> shell_commands = {
      "",    "   ",  "sh -c 'x'", "a\"b", "a$b",  "a`b`",  "a;b",   "a|b",        "a&b",
      "a>b", "a<b",  "(a)",       "a*",   "a?",   "a[b]",  "~/x",   "a #c",       "!a",
      "{a}", "a\\b", "a\tb",      "a\nb", "a\rb", "a\0b"s, "a\x7F", "caf\xC3\xA9"};
  for (const std::string& shell : shell_commands) {
    EXPECT_FALSE(IsPlainWords(shell)) << shell;
  }
}

}  // namespace
}  // namespace tenvo
