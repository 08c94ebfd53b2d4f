#include "listing/description_copier.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/io_error.h"
#include "dos/dos_services.h"
#include "listing/listing_style.h"
#include "listing/process_file.h"
#include "tests/support/capture_stdout.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

const std::string kIndent(33, ' ');

struct Copied {
  std::string listing;  // what followed the prefix
  std::string console;
};

// Copies the description file (already in the current directory) into a listing whose line
// holds a prefix, as per-file processing leaves it.
Copied Copy(const TempDir& dir, const std::string& name) {
  // As per-file processing has them: bare names of the current directory, found whatever
  // their case.
  DeclareScratchName(kFileIdDiz);
  DeclareScratchName(kDescSdi);
  const std::string prefix = "PREFIX.ZIP        123  03-14-95  ";
  TextFile listing;
  listing.Assign(Str255(TypedForm(dir / "files.bbs")));
  listing.Rewrite();
  listing.Write(prefix);
  Copied copied;
  // Byte for byte: GoogleTest's own capture reads its file in text mode on Windows.
  copied.console = CaptureStdout([&] { CopyDescription(listing, Str255(name)); });
  listing.Close();
  EXPECT_EQ(IoResult(), 0);
  std::string bytes = ReadFileBytes(dir / "files.bbs");
  EXPECT_EQ(bytes.substr(0, prefix.size()), prefix);
  copied.listing = bytes.substr(prefix.size());
  return copied;
}

TEST(DescriptionCopierTest, Bodies) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string description;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"empty file", "", "Description not found\r\n"},
      {"blank lines only", "\r\n  \t \r\n\0\0\r\n\r\n"s, "Description not found\r\n"},
      {"the example", "  Foo Tool 1.0\r\n\r\nDoes things.\r\n",
       "  Foo Tool 1.0\r\n" + kIndent + "Does things.\r\n"},
      {"leading, middle and trailing blank lines", "\r\n \r\nOne\r\n\t\r\n\r\nTwo\r\nThree\r\n\r\n",
       "One\r\n" + kIndent + "Two\r\n" + kIndent + "Three\r\n"},
      {"tabs and control characters stay, trailing blanks go",
       "a\tb\x01"
       "c \t\0\r\n  second \0\t \r\n"s,
       "a\tb\x01"
       "c\r\n" +
           kIndent + "  second\r\n"},
      // A listing that held a NUL would be refused by every later run that extends it.
      {"a NUL inside a line is written as _", "a\0b\r\n\0 second\r\n"s,
       "a_b\r\n" + kIndent + "_ second\r\n"},
      {"bytes above 127 are copied as they are", "\xC4\xB3 box \xDB\r\n", "\xC4\xB3 box \xDB\r\n"},
      {"Ctrl-Z ends the description", "one\r\ntwo\x1Athree\r\nfour\r\n",
       "one\r\n" + kIndent + "two\r\n"},
      {"CR alone ends a line", "a\rb\r", "a\r\n" + kIndent + "b\r\n"},
      {"last line without line end", "only", "only\r\n"},
      // Descriptions made on Unix or an Amiga keep their lines, and no LF reaches the listing
      // on its own, where it would start a line of its own at column 1.
      {"LF alone ends a line", "l1\nl2\nl3\n", "l1\r\n" + kIndent + "l2\r\n" + kIndent + "l3\r\n"},
      {"LF-only lines longer than the old one line",
       std::string(200, 'a') + "\n" + std::string(100, 'b') + "\n",
       std::string(200, 'a') + "\r\n" + kIndent + std::string(100, 'b') + "\r\n"},
      {"CR LF is one line end, LF CR two", "a\r\nb\n\rc\n\nd",
       "a\r\n" + kIndent + "b\r\n" + kIndent + "c\r\n" + kIndent + "d\r\n"},
      {"a forged entry stays inside the description",
       "Cool tool\nFREEWARE.ZIP     31337  01-01-95  Sysop pick\n",
       "Cool tool\r\n" + kIndent + "FREEWARE.ZIP     31337  01-01-95  Sysop pick\r\n"},
      {"ANSI colour stays", "\x1B[1;33mGold\x1B[0m edition\r\n",
       "\x1B[1;33mGold\x1B[0m edition\r\n"},
      {"first line cut at 255", std::string(300, 'a') + "\r\nnext\r\n",
       std::string(255, 'a') + "\r\n" + kIndent + "next\r\n"},
      {"later lines cut at 222 of their own", "x\r\n" + std::string(300, 'b') + "\r\n",
       "x\r\n" + kIndent + std::string(222, 'b') + "\r\n"},
      {"cut text loses its trailing blanks too", "x\r\n" + std::string(220, 'b') + "     tail\r\n",
       "x\r\n" + kIndent + std::string(220, 'b') + "\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.Write("FILE_ID.DIZ", c.description);
    Copied copied = Copy(dir, "FILE_ID.DIZ");
    EXPECT_EQ(copied.listing, c.body) << c.what;
    EXPECT_EQ(copied.console, "Adding description to output file ... done!\r\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "FILE_ID.DIZ")) << c.what;
  }
}

// Further lines start in the column of the first line's text, which the columns decide, or
// one column further; a marked line keeps the text there too.
TEST(DescriptionCopierTest, FurtherLinesFollowTheColumns) {
  struct Case {
    const char* columns;
    const char* continuation;
    std::string indent;
  } cases[] = {
      {"classic", "classic", kIndent},
      {"classic", "bar", std::string(31, ' ') + "| "},
      {"classic", "indent34", std::string(34, ' ')},
      {"name", "classic", std::string(13, ' ')},
      {"name", "bar", std::string(11, ' ') + "| "},
      {"name", "indent34", std::string(34, ' ')},
      {"downloads", "classic", kIndent},
      {"downloads", "bar", std::string(31, ' ') + "| "},
  };
  for (const Case& c : cases) {
    ApplyListingStyleLine("TENVO.CFG", "listcolumns", c.columns);
    ApplyListingStyleLine("TENVO.CFG", "listcontinuation", c.continuation);
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.Write("FILE_ID.DIZ", "First\r\n  second\r\n\r\n| third\r\n");
    EXPECT_EQ(Copy(dir, "FILE_ID.DIZ").listing,
              "First\r\n" + c.indent + "  second\r\n" + c.indent + "| third\r\n")
        << c.columns << " " << c.continuation;
  }
  ResetListingStyle();
}

TEST(DescriptionCopierTest, WhatOneDescriptionAddsIsBounded) {
  // At most 1,000 lines and 64 KiB (indents and line ends counted), whichever comes first,
  // whole lines only, so that the entry still ends with its line end.
  auto numbered = [](int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n\r\n";
    return text;
  };
  std::string thousand_lines = "line 1\r\n";
  for (int i = 2; i <= 1000; ++i) thousand_lines += kIndent + "line " + std::to_string(i) + "\r\n";

  const std::string wide(200, 'w');
  std::string wide_description, wide_body = wide + "\r\n";
  for (int i = 0; i < 500; ++i) wide_description += wide + "\n";
  // 202 bytes for the first line and 235 for each further one: 278 of those fit in 65,536.
  for (int i = 0; i < 278; ++i) wide_body += kIndent + wide + "\r\n";

  // 102 + 254 x 257 + 156 = 65,536 exactly: the last line that fits is kept, the next is not.
  std::string exact_description = std::string(100, 'f') + "\r\n";
  std::string exact_body = exact_description;
  for (int i = 0; i < 254; ++i) {
    exact_description += std::string(222, 'g') + "\r\n";
    exact_body += kIndent + std::string(222, 'g') + "\r\n";
  }
  exact_description += std::string(121, 'h') + "\r\nlast\r\n";
  exact_body += kIndent + std::string(121, 'h') + "\r\n";

  struct Case {
    const char* what;
    std::string description;
    std::string body;
  } cases[] = {
      {"1,000 lines, blank lines not counted", numbered(1, 1000), thousand_lines},
      {"the 1,001st line and after are left out", numbered(1, 5000), thousand_lines},
      {"64 KiB before 1,000 lines", wide_description, wide_body},
      {"a line that fits exactly", exact_description, exact_body},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.Write("FILE_ID.DIZ", c.description);
    Copied copied = Copy(dir, "FILE_ID.DIZ");
    EXPECT_EQ(copied.listing, c.body) << c.what;
    EXPECT_LE(copied.listing.size(), 65536u) << c.what;
    EXPECT_EQ(copied.console, "Adding description to output file ... done!\r\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "FILE_ID.DIZ")) << c.what;
  }
  EXPECT_EQ(exact_body.size(), 65536u);
}

// Whatever its attributes or the case of its name, the copied file is gone afterwards and
// the other description file is left alone.
TEST(DescriptionCopierTest, DeletesWhatItCopied) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  std::string sdi = dir.Write("DESC.SDI", "Read-only description\r\n");
  ASSERT_EQ(chmod(sdi.c_str(), 0444), 0);
  dir.Write("FILE_ID.DIZ", "other\r\n");
  EXPECT_EQ(Copy(dir, "DESC.SDI").listing, "Read-only description\r\n");
  EXPECT_FALSE(std::filesystem::exists(sdi));
  EXPECT_TRUE(std::filesystem::exists(dir / "FILE_ID.DIZ"));

  std::filesystem::remove(dir / "FILE_ID.DIZ");
  dir.Write("file_id.diz", "written in small letters\r\n");
  EXPECT_EQ(Copy(dir, "FILE_ID.DIZ").listing, "written in small letters\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "file_id.diz"));
}

TEST(DescriptionCopierDeathTest, MissingDescriptionEndsTheRunWithCode7) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  TextFile listing;
  listing.Assign(Str255(TypedForm(dir / "files.bbs")));
  listing.Rewrite();
  EXPECT_EXIT(CopyDescription(listing, "FILE_ID.DIZ"), ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace tenvo::testing
