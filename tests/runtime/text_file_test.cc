#include "runtime/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/io_error.h"
#include "tests/support/temp_dir.h"

namespace tenvo {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::TypedForm;

template <std::size_t N>
std::vector<std::string> ReadAllLines(const std::string& host_path) {
  TextFile file;
  file.Assign(Str255(TypedForm(host_path)));
  file.Reset();
  EXPECT_EQ(IoResult(), 0);
  std::vector<std::string> lines;
  while (!file.Eof()) {
    ShortString<N> line;
    file.ReadLine(line);
    lines.push_back(line.ToStd());
  }
  file.Close();
  EXPECT_EQ(IoResult(), 0);
  return lines;
}

TEST(TextFileTest, ReadingRules) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},      // CR alone ends a line; the last needs none
      {"a\nb\r\n", {"a", "b"}},  // a lone LF ends a line as CR does
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\n\rb\r", {"a", "", "b"}},                                   // LF CR is two line ends
      {std::string(128, 'x') + "\nz", {std::string(128, 'x'), "z"}},  // lone LF after a fill
      {std::string(300, 'y') + "\nnext", {std::string(255, 'y'), "next"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\n\x1A"
       "b\r\n",
       {"a"}},  // Ctrl-Z ends the readable text
      {"ab\x1A", {"ab"}},
      {"a\0\tb\x0C\r\n"s, {"a\0\tb\x0C"s}},  // control characters are ordinary
      {std::string(127, 'x') + "\r\nz", {std::string(127, 'x'), "z"}},  // CR LF across buffers
      {std::string(300, 'y') + "\r\nnext", {std::string(255, 'y'), "next"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.Write("t.txt", c.bytes);
    EXPECT_EQ(ReadAllLines<255>(path), c.lines) << c.bytes;
  }
  std::string path = dir.Write("t.txt", "abcdefghij\r\nkl\r\n");
  EXPECT_EQ(ReadAllLines<4>(path), (std::vector<std::string>{"abcd", "kl"}));
}

TEST(TextFileTest, WritingWithWidthsAndLineEnds) {
  TempDir dir;
  std::string path = dir / "out.txt";
  TextFile file;
  file.Assign(Str255(TypedForm(path)));
  file.Rewrite();
  ASSERT_EQ(IoResult(), 0);
  file.Write("ab", 5);
  file.Write("toolong", 3);
  file.WriteNumber(-42, 6);
  file.WriteNumber(1234567890, 9);
  file.WriteLn();
  for (int i = 0; i < 100; ++i) file.WriteLn("0123456789");  // many buffer fills
  file.Close();
  ASSERT_EQ(IoResult(), 0);
  std::string expected = "   abtoolong   -421234567890\r\n";
  for (int i = 0; i < 100; ++i) expected += "0123456789\r\n";
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(TextFileTest, AppendCutsAtCtrlZOnlyInTheLast128Bytes) {
  TempDir dir;
  struct Case {
    std::string before;
    std::string after;
  } cases[] = {
      {"line\r\n\x1A\x1A", "line\r\nNEW"},
      {"keep\x1A" + std::string(200, '.'), "keep\x1A" + std::string(200, '.') + "NEW"},
      {std::string(100, '.') + "\x1A" + std::string(150, '-') + "\x1A",
       std::string(100, '.') + "\x1A" + std::string(150, '-') + "NEW"},
      {"no line end", "no line endNEW"},
      {"", "NEW"},
      // The window's edges: a Ctrl-Z exactly 128 bytes from the end is inside it, one 129
      // bytes from the end is not, in a file just longer than the window and in one of
      // exactly its size.
      {"x\x1A" + std::string(127, '.'), "xNEW"},
      {"\x1A" + std::string(127, '.'), "NEW"},
      {"\x1A" + std::string(128, '.'), "\x1A" + std::string(128, '.') + "NEW"},
      {"xy\x1A" + std::string(128, '.'), "xy\x1A" + std::string(128, '.') + "NEW"},
      {std::string(300, '.') + "\x1A" + std::string(127, '-'), std::string(300, '.') + "NEW"},
      {std::string(300, '.') + "\x1A" + std::string(128, '-'),
       std::string(300, '.') + "\x1A" + std::string(128, '-') + "NEW"},
  };
  for (const Case& c : cases) {
    std::string path = dir.Write("list.bbs", c.before);
    TextFile file;
    file.Assign(Str255(TypedForm(path)));
    file.Append();
    ASSERT_EQ(IoResult(), 0);
    file.Write("NEW");
    file.Close();
    ASSERT_EQ(IoResult(), 0);
    EXPECT_EQ(ReadFileBytes(path), c.after);
  }
}

TEST(TextFileTest, StopEndsALineThisRunLeftOpen) {
  // What the end of the run, whatever ends it, leaves of a file open for writing: a line that
  // text written since the open left open gets its CR LF, in the buffer or already passed on;
  // a file that ended without a line end before and got nothing since keeps its last line.
  TempDir dir;
  struct Case {
    const char* what;
    std::string before;  // empty: created
    std::string written;
    std::string after;
  } cases[] = {
      {"open line in the buffer", "", "PREFIX  ", "PREFIX  \r\n"},
      {"ended line", "", "ENTRY\r\n", "ENTRY\r\n"},
      {"open line passed on", "", std::string(300, 'x'), std::string(300, 'x') + "\r\n"},
      {"line end passed on", "", std::string(126, 'x') + "\r\n", std::string(126, 'x') + "\r\n"},
      {"appended, nothing written", "old line", "", "old line"},
      {"appended onto an open old line", "old line", "NEW", "old lineNEW\r\n"},
      {"appended after an ended old line", "old\r\n", "NEW  ", "old\r\nNEW  \r\n"},
  };
  for (const Case& c : cases) {
    std::string path = dir / "list.bbs";
    std::remove(path.c_str());
    if (!c.before.empty()) dir.Write("list.bbs", c.before);
    {
      TextFile file;
      file.Assign(Str255(TypedForm(path)));
      if (c.before.empty()) {
        file.Rewrite();
      } else {
        file.Append();
      }
      ASSERT_EQ(IoResult(), 0);
      file.Write(c.written);
      TextFile::FlushAllForStop();
      EXPECT_EQ(ReadFileBytes(path), c.after) << c.what;
      TextFile::FlushAllForStop();  // a second stop adds nothing
      file.Close();
      EXPECT_EQ(IoResult(), 0);
    }
    EXPECT_EQ(ReadFileBytes(path), c.after) << c.what;
  }
}

// A file told to end its lines in LF alone does so in every line it writes, the one that
// the end of a run closes included; a file told nothing keeps CR LF.
TEST(TextFileTest, LfLineEndsWhenTold) {
  TempDir dir;
  std::string path = dir / "list.bbs";
  {
    TextFile file;
    file.Assign(Str255(TypedForm(path)));
    file.UseLfLineEnds(true);
    file.Rewrite();
    ASSERT_EQ(IoResult(), 0);
    file.WriteLn("one");
    file.WriteLn();
    for (int i = 0; i < 30; ++i) file.WriteLn("0123456789");  // buffer fills between
    file.Write("open  ");
    TextFile::FlushAllForStop();
    file.Close();
    ASSERT_EQ(IoResult(), 0);
  }
  std::string expected = "one\n\n";
  for (int i = 0; i < 30; ++i) expected += "0123456789\n";
  EXPECT_EQ(ReadFileBytes(path), expected + "open  \n");

  TextFile other;
  other.Assign(Str255(TypedForm(path)));
  other.Rewrite();
  other.WriteLn("two");
  other.Close();
  EXPECT_EQ(ReadFileBytes(path), "two\r\n");
}

TEST(TextFileTest, ReadOnlyFilesRefuseWritingButCanBeRead) {
  TempDir dir;
  std::string path = dir.Write("ro.bbs", "old\r\n");
  chmod(path.c_str(), 0444);
  TextFile file;
  file.Assign(Str255(TypedForm(path)));
  file.Append();
  EXPECT_EQ(IoResult(), 5);
  file.Rewrite();
  EXPECT_EQ(IoResult(), 5);
  EXPECT_EQ(ReadFileBytes(path), "old\r\n");
  file.Reset();
  EXPECT_EQ(IoResult(), 0);
  file.Close();
  EXPECT_EQ(IoResult(), 0);

  TextFile missing;
  missing.Assign(Str255(TypedForm(dir / "no/such/dir/x.bbs")));
  missing.Rewrite();
  EXPECT_EQ(IoResult(), 3);
}

TEST(TextFileTest, PendingErrorSilencesTextIoUntilRead) {
  TempDir dir;
  std::string path = dir.Write("in.txt", "first\r\nsecond\r\n");
  TextFile in;
  in.Assign(Str255(TypedForm(path)));
  in.Reset();
  ASSERT_EQ(IoResult(), 0);
  SetIoError(162);
  Str255 line = "unchanged";
  in.ReadLine(line);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(IoResult(), 162);
  in.ReadLine(line);
  EXPECT_EQ(line, "first");
  in.Close();
  EXPECT_EQ(IoResult(), 0);
}

TEST(TextFileTest, LostListingTextIsReportedAgainAtClose) {
  // A write failure that somebody else reads and clears must still fail the close.
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "this host has no always-full device (/dev/full) to write to";
  }
  TextFile full;
  full.Assign("C:\\DEV\\FULL");
  full.Append();
  ASSERT_EQ(IoResult(), 0);
  full.Write(std::string(200, 'x'));
  EXPECT_EQ(IoResult(), 101);
  full.WriteLn("more");
  full.Close();
  EXPECT_EQ(IoResult(), 101);

  // Text dropped while an unrelated failure was pending counts as lost as well.
  TempDir dir;
  std::string path = dir / "out.bbs";
  TextFile out;
  out.Assign(Str255(TypedForm(path)));
  out.Rewrite();
  ASSERT_EQ(IoResult(), 0);
  SetIoError(2);
  out.WriteLn("dropped");
  EXPECT_EQ(IoResult(), 2);
  out.WriteLn("kept");
  out.Close();
  EXPECT_EQ(IoResult(), 2);
  EXPECT_EQ(ReadFileBytes(path), "kept\r\n");
}

}  // namespace
}  // namespace tenvo
