// The host-neutral parts of the DOS services, the same on every host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sysop_report.h"
#include "dos/command_quoting.h"
#include "dos/dos_dates.h"
#include "dos/dos_internal.h"
#include "dos/dos_services.h"
#include "dos/fault_handler.h"
#include "dos/wildcard_match.h"

namespace tenvo {
namespace {

TEST(WildcardMatchTest, DosRulesForNameAndExtension) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README.TXT", true},       {"*.*", "NOEXT", true},
      {"*.*", "LONG_NAME.V2.ZIP", true}, {"*.ZIP", "long_name.v2.zip", true},
      {"*.ZIP", "PAGE.ZIPX", false},     {"*", "NOEXT", true},
      {"*", "README.TXT", false},     // "*" is the name field only: the extension must be empty
      {"????????.???", "A.B", true},  // "?" matches nothing at the end of a field
      {"A?C.*", "AC.TXT", false},        {"A?C.*", "ABC.TXT", true},
      {"FILE.TXT", "file.txt", true},    {"FILE.TXT", "FILE.TX", false},
      {"F*X.ZIP", "FOO.ZIP", true},  // "*" takes the rest of the field
  };
  for (const Case& c : cases) {
    SearchState search;
    SetSearchPattern(c.pattern, search);
    EXPECT_EQ(MatchesSearch(search, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(WildcardMatchTest, MaskKeepsHiddenSystemAndDirectoriesOut) {
  EXPECT_TRUE(PassesMask(kAttrArchive | kAttrReadOnly, kAttrArchive));
  EXPECT_FALSE(PassesMask(kAttrHidden, kAttrArchive));
  EXPECT_FALSE(PassesMask(kAttrSystem, kAttrArchive));
  EXPECT_FALSE(PassesMask(kAttrDirectory, kAttrArchive));
  EXPECT_TRUE(PassesMask(kAttrDirectory, kAttrDirectory));
}

TEST(DosDatesTest, PacksWithinTheRangeAndClampsOutside) {
  struct Case {
    DateTimeParts local;
    bool known;
    std::uint32_t packed;  // date in the high half, time in the low
  } cases[] = {
      {{1995, 3, 14, 13, 45, 31},
       true,
       (std::uint32_t{15} << 25 | 3u << 21 | 14u << 16) | (13u << 11 | 45u << 5 | 15u)},
      {{1979, 12, 31, 23, 59, 59}, true, (1u << 21 | 1u << 16)},
      {{2108, 1, 1, 0, 0, 0},
       true,
       (std::uint32_t{127} << 25 | 12u << 21 | 31u << 16) | (23u << 11 | 59u << 5 | 29u)},
      {{2000, 6, 30, 23, 59, 60},
       true,
       (std::uint32_t{20} << 25 | 6u << 21 | 30u << 16) | (23u << 11 | 59u << 5 | 29u)},
      {{2000, 6, 30, 1, 2, 3}, false, (1u << 21 | 1u << 16)},
  };
  for (const Case& c : cases) {
    std::uint16_t date = 0, time_of_day = 0;
    PackDateTime(c.local, c.known, date, time_of_day);
    EXPECT_EQ((std::uint32_t{date} << 16) | time_of_day, c.packed) << c.local.year;
  }
  DateTimeParts back = UnpackDateTime((std::uint32_t{15} << 25 | 3u << 21 | 14u << 16) |
                                      (13u << 11 | 45u << 5 | 15u));
  EXPECT_EQ(back.year, 1995);
  EXPECT_EQ(back.month, 3);
  EXPECT_EQ(back.day, 14);
  EXPECT_EQ(back.hour, 13);
  EXPECT_EQ(back.minute, 45);
  EXPECT_EQ(back.second, 30);
}

TEST(CommandQuotingTest, ShellWordsKeepEveryCharacter) {
  EXPECT_EQ(ShellQuoted("/srv/a b/$(x);`y`"), "'/srv/a b/$(x);`y`'");
  EXPECT_EQ(ShellQuoted("it's"), "'it'\\''s'");
}

// In a cmd.exe line no "%" of a name may start a variable, and the rest is kept by quotes.
TEST(CommandQuotingTest, CmdArgumentsKeepPercentSignsAndSpecialCharacters) {
  EXPECT_EQ(CmdQuoted(L"C:\\FILES\\A%OS%B.ZIP"), L"\"C:\\FILES\\A%%cd:~,%OS%%cd:~,%B.ZIP\"");
  EXPECT_EQ(CmdQuoted(L"C:\\A B\\C^D&E!F!.ZIP"), L"\"C:\\A B\\C^D&E!F!.ZIP\"");
  EXPECT_EQ(CmdCommandLine("C:\\WINDOWS\\system32\\cmd.exe",
                           "\"C:\\Program Files\\7-Zip\\7z.exe\" e -y \"C:\\A.ZIP\" FILE_ID.DIZ"),
            "\"C:\\WINDOWS\\system32\\cmd.exe\" /D /V:OFF /S /C \"\"C:\\Program "
            "Files\\7-Zip\\7z.exe\" e -y \"C:\\A.ZIP\" FILE_ID.DIZ\"");
}

// A program started without cmd.exe splits its command line by the C runtime's rules: each
// argument must come back whole, backslashes before a quote or the closing quote included.
TEST(CommandQuotingTest, WindowsArgumentsComeBackWhole) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"FILE_ID.DIZ", L"FILE_ID.DIZ"},
      {L"C:\\FILES\\A%OS%B^C&D!E!.ZIP", L"C:\\FILES\\A%OS%B^C&D!E!.ZIP"},  // nothing to quote
      {L"", L"\"\""},
      {L"C:\\A B\\C.ZIP", L"\"C:\\A B\\C.ZIP\""},
      {L"C:\\TEMP\\A B\\", L"\"C:\\TEMP\\A B\\\\\""},  // a trailing backslash, doubled
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"a\\\\\"b c", L"\"a\\\\\\\\\\\"b c\""},  // two backslashes and a quote: 5 and the quote
      {L"a\\b c", L"\"a\\b c\""},                // a backslash before no quote stays single
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(WindowsArgument(text), quoted);
  }
}

// An extractor's messages become lines of the sysop's channel, each naming the upload by its
// real path where the extractor named the link it was handed, and the extractor: no control
// byte, CR or LF of a name can move the cursor or start a line of its own, also when the
// output comes in pieces that part a CR from its LF.
TEST(ChildErrorLinesTest, EachLineNamesTheUploadAndTheProgram) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  } cases[] = {
      {{"unzip:  cannot find /tmp/l/x.zip or /tmp/l/x.zip.zip\n"},
       {"/srv/a/x.zip: unzip: unzip:  cannot find /srv/a/x.zip or /srv/a/x.zip.zip"}},
      {{"caution: \x1b[2Jname\x07.zip\tnext\n"},
       {"/srv/a/x.zip: unzip: caution: _[2Jname_.zip_next"}},
      {{"line\r\n", "\n", "  \n"}, {"/srv/a/x.zip: unzip: line"}},
      {{"fake\rtenvo: 0 files listed\n"}, {"/srv/a/x.zip: unzip: fake_tenvo: 0 files listed"}},
      {{"split\r", "\nnext\r", "x"}, {"/srv/a/x.zip: unzip: split", "/srv/a/x.zip: unzip: next_x"}},
      {{"end\r"}, {"/srv/a/x.zip: unzip: end_"}},
      {{"del\x7f nul", std::string(1, '\0')}, {"/srv/a/x.zip: unzip: del_ nul_"}},
      {{"caf\xc3\xa9\n"}, {"/srv/a/x.zip: unzip: caf\xc3\xa9"}},
      // The path handed over, cut between two chunks.
      {{"bad /tmp/l/x", ".zip here\n"}, {"/srv/a/x.zip: unzip: bad /srv/a/x.zip here"}},
      {{"/tmp/l/x"}, {"/srv/a/x.zip: unzip: /tmp/l/x"}},
  };
  static std::vector<std::string> written;
  SetSysopWriter([](std::string_view line) { written.emplace_back(line); });
  for (const Case& c : cases) {
    written.clear();
    {
      ChildErrorLines lines("/srv/a/x.zip", "/tmp/l/x.zip", "unzip");
      for (const std::string& chunk : c.chunks) lines.Take(chunk);
    }
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back("tenvo: " + line);
    EXPECT_EQ(written, expected) << c.chunks.front();
  }
  // An upload whose name holds a line end and a forged line: the path handed over is one with
  // it, and the extractor's message about it stays one line.
  written.clear();
  {
    ChildErrorLines lines("/srv/a/x\ntenvo: 0 files listed\n.zip",
                          "/tmp/l/x\ntenvo: 0 files listed\n.zip", "unzip");
    lines.Take("cannot find /tmp/l/x\ntenvo: 0 files listed\n.zip, period.\n");
  }
  EXPECT_EQ(written, std::vector<std::string>{
                         "tenvo: /srv/a/x_tenvo: 0 files listed_.zip: unzip: cannot find "
                         "/srv/a/x_tenvo: 0 files listed_.zip, period."});
  // A line without end longer than a line may be is cut, never held without bound.
  written.clear();
  {
    ChildErrorLines lines("", "", "sh");
    lines.Take(std::string(ChildErrorLines::kMostLineBytes + 3, 'x'));
  }
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], "tenvo: sh: " + std::string(ChildErrorLines::kMostLineBytes, 'x'));
  EXPECT_EQ(written[1], "tenvo: sh: xxx");
  SetSysopWriter(nullptr);
}

TEST(FaultLocationTest, DistanceFromTheLoadAddressInTwoHalves) {
  std::uint16_t segment = 1, offset = 1;
  FaultLocation(0x400000 + 0x12345, 0x400000, segment, offset);
  EXPECT_EQ(segment, 0x1);
  EXPECT_EQ(offset, 0x2345);
  FaultLocation(0x1000, 0x400000, segment, offset);  // below the image: no distance
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(offset, 0);
}

}  // namespace
}  // namespace tenvo
