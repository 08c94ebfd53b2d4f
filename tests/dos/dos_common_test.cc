// The host-neutral parts of the DOS services, the same on every host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// An extractor's messages keep their words, tabs and line ends; every other control byte,
// which could move the sysop's cursor or forge a line, is a "_", also when the output comes in
// pieces that part a CR from its LF.
TEST(ChildErrorFilterTest, ControlBytesBecomeUnderscores) {
  struct Case {
    std::vector<std::string> chunks;
    const char* shown;
  } cases[] = {
      {{"unzip:  cannot find\tx.zip\n"}, "unzip:  cannot find\tx.zip\n"},
      {{"caution: \x1b[2Jname\x07.zip\n"}, "caution: _[2Jname_.zip\n"},
      {{"line\r\n"}, "line\r\n"},
      {{"fake\rOK line\n"}, "fake_OK line\n"},
      {{"split\r", "\nnext\r", "x"}, "split\r\nnext_x"},
      {{"end\r"}, "end_"},
      {{"del\x7f nul", std::string(1, '\0')}, "del_ nul_"},
      {{"caf\xc3\xa9\n"}, "caf\xc3\xa9\n"},
  };
  for (const Case& c : cases) {
    bool held = false;
    std::string shown;
    for (const std::string& chunk : c.chunks) shown += FilterChildError(chunk, held, false);
    shown += FilterChildError("", held, true);
    EXPECT_EQ(shown, c.shown) << c.chunks.front();
  }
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
