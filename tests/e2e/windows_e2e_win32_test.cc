// End-to-end tests of tenvo.exe on Windows: the built program in a fresh folder, a stand-in
// extractor named by the configuration beside a copy of the program, and the console bytes,
// listing bytes and exit code compared exactly.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/e2e/win32_e2e_helpers.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// A GIF89a header of 32 x 16 pixels with a global table of 2 colours.
const std::string kGifBytes = std::string("GIF89a\x20\x00\x10\x00\x80\x00\x00", 13) +
                              std::string(6, '\0') + std::string(";", 1);

// A copy of the program whose tenvo.cfg names the stand-in for ZIP archives: a copy of it in
// the area, so that the line stays within the configuration's 80 characters wherever the
// build tree lies.
std::string ProgramWithStandIn(const Area& area, const std::string& mode,
                               const std::string& extra = "") {
  std::string stand_in = area.dir.MakeDir("bin") + "\\si.exe";
  std::filesystem::copy_file(StandIn(), stand_in,
                             std::filesystem::copy_options::overwrite_existing);
  return area.Program("tenvo.exe", "unZIP=\"" + DosForm(stand_in) + "\" " + mode + "\r\n" + extra);
}

TEST(WindowsE2eTest, ListingBytesConsoleAndExitCode) {
  Area area;
  std::string zip = area.Add("GOOD.ZIP", kZipBytes);
  std::string gif = area.Add("PIC.GIF", kGifBytes);
  std::string text = area.Add("NOTES.TXT", "plain text");
  RunResult run = area.Run(ProgramWithStandIn(area, "describe"));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  // NTFS (and Wine) return names sorted.
  EXPECT_EQ(area.RunFoldersNamed(area.Listing()),
            kListingHeader + Prefix("GOOD.ZIP", kZipBytes.size()) + "Got " + area.HandedOver(zip) +
                "\r\n" + Prefix("NOTES.TXT", 10) + "No description available.\r\n" +
                Prefix("PIC.GIF", kGifBytes.size()) + "GIF89a [  32   16    2 ]        \r\n");
  EXPECT_EQ(run.out, Banner() + ProcessingLine(zip) + KindLine("ZIP") + kAdding + Separator() +
                         ProcessingLine(text) + NoDescriptionLine(text) + Separator() +
                         ProcessingLine(gif) + KindLine("GIF89a") + kAdding + Separator() +
                         "Mission accomplished!\r\n");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{"command-line.txt"});
}

// The shipped Windows tenvo.cfg reads ZIPs in process: a board's ZIPs are described with no
// unzip.exe installed, and one without a description starts no program at all.
TEST(WindowsE2eTest, ShippedConfigurationReadsZipsInProcess) {
  Area area;
  std::string diz = area.Add("DIZ.ZIP", ReadFileBytes(BuildPath(Fixture("diz.zip"))));
  std::string none = area.Add("NONE.ZIP", ReadFileBytes(BuildPath(Fixture("none.zip"))));
  std::string config =
      ReadFileBytes(BuildPath(std::string(TENVO_SOURCE_DIR) + "/packaging/windows/tenvo.cfg"));
  ASSERT_FALSE(config.empty());
  RunResult run = area.Run(area.Program("tenvo.exe", config));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(area.Listing(), kListingHeader + Prefix("DIZ.ZIP", std::filesystem::file_size(diz)) +
                                "  Tenvo Test Archive 1.0\r\n" + kIndent +
                                "Shows a FILE_ID.DIZ.\r\n" +
                                Prefix("NONE.ZIP", std::filesystem::file_size(none)) +
                                "No description available.\r\n");
  EXPECT_EQ(run.out, Banner() + ProcessingLine(diz) + KindLine("ZIP") + kAdding + Separator() +
                         ProcessingLine(none) + KindLine("ZIP") + NoDescriptionLine(none) +
                         Separator() + "Mission accomplished!\r\n");
  EXPECT_EQ(run.err, "");
}

TEST(WindowsE2eTest, ExitCodesOfTheStops) {
  Area area;
  std::string program = ProgramWithStandIn(area, "describe");
  RunResult usage = RunTenvo({area.files}, {.cwd = area.work, .program = program});
  EXPECT_EQ(usage.exit_code, 255);
  EXPECT_EQ(usage.out, Banner() + UsageBlock());
  RunResult none = area.Run(program);
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_EQ(none.out, Banner() + ErrorReport(2));
}

// --help speaks the host's language: a drive-letter example, wildcards that need no quotes
// (single quotes would be part of the name under cmd.exe), and /? asks for the same text.
TEST(WindowsE2eTest, HelpSpeaksWindowsAndSlashQuestionMarkAsksForIt) {
  Area area;
  std::string program = ProgramWithStandIn(area, "describe");
  RunResult help = RunTenvo({"--help"}, {.cwd = area.work, .program = program});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with(
      "Usage:    tenvo [OPTIONS] <files_to_query> <text_file_output>\r\n"
      "Example:  tenvo C:\\files\\uploads files.bbs\r\n\r\n"
      "Writes a FILES.BBS listing of the files to query: a directory, or a\r\n"
      "specification with DOS wildcards (C:\\files\\uploads\\*.zip, needing no quotes;\r\n"
      "in double quotes when it holds blanks: \"C:\\my files\\*.zip\").\r\n\r\n"
      "Options (before the two arguments):\r\n"
      "  --help, /?      show this text and exit\r\n"))
      << help.out;
  EXPECT_EQ(help.out.find("/srv"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find('\''), std::string::npos) << help.out;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/?"}, {"/?", area.files, "files.bbs"}}) {
    RunResult asked = RunTenvo(args, {.cwd = area.work, .program = program});
    EXPECT_EQ(asked.exit_code, 0) << args.size();
    EXPECT_EQ(asked.out, help.out) << args.size();
    EXPECT_EQ(asked.err, "") << args.size();
  }
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// A family switched off in tenvo.cfg with "off" (the line is shorter than the 10 characters
// a line otherwise needs): its archives are neither announced nor read in process nor
// extracted. The shipped configuration takes the line as it is.
TEST(WindowsE2eTest, FamilySwitchedOffWithOff) {
  Area area;
  std::string diz = area.Add("DIZ.ZIP", ReadFileBytes(BuildPath(Fixture("diz.zip"))));
  std::string config =
      ReadFileBytes(BuildPath(std::string(TENVO_SOURCE_DIR) + "/packaging/windows/tenvo.cfg"));
  ASSERT_FALSE(config.empty());
  for (bool shipped : {true, false}) {
    SCOPED_TRACE(shipped ? "the shipped tenvo.cfg" : "the stand-in's line");
    // Each writes the configuration beside the program anew.
    RunResult run = area.Run(shipped ? area.Program("tenvo.exe", config + "unZIP=off\r\n")
                                     : ProgramWithStandIn(area, "describe", "unZIP=off\r\n"));
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(area.Listing(), kListingHeader + Prefix("DIZ.ZIP", std::filesystem::file_size(diz)) +
                                  "No description available.\r\n");
    EXPECT_EQ(run.out, Banner() + ProcessingLine(diz) + NoDescriptionLine(diz) + Separator() +
                           "Mission accomplished!\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(area.Leftovers(), std::vector<std::string>{}) << "no extractor ran";
    std::filesystem::remove(area.work + "\\files.bbs");
  }
}

// Whether this host delivers a Ctrl-Break to a process group started as the tests start
// the program: asked of the stand-in, whose own handler waits for one. Wine running without
// a console delivers none.
bool HostDeliversBreaks(const TempDir& dir, int& exit_code) {
  RunResult run = RunTenvo(
      {"await-break"},
      {.cwd = dir.path(), .program = StandIn(), .signal_after_ms = 0, .signal_after_output = true});
  exit_code = run.exit_code;
  return run.exit_code == 42;
}

// Whether this host calls a vectored exception handler when a thread's stack runs out, with
// the reserve asked for to run it on, as Windows does: asked of the stand-in, with a handler
// of its own. When not, what is missing.
std::string WhatHostLacksOnStackOverflow(const TempDir& dir) {
  RunResult run = RunTenvo({"overflow"}, {.cwd = dir.path(), .program = StandIn()});
  if (run.exit_code == 42 && run.out == "called\r\nhandled\r\n") return "";
  std::string what = run.out.starts_with("called")
                         ? "calls the exception handler without the stack reserve asked for"
                         : "calls no exception handler";
  return what + " (the stand-in's own handler: output \"" + run.out + "\", exit " +
         std::to_string(run.exit_code) + ")";
}

// Ctrl-Break ends the run with 255 and the usage block; what is on disk is the start of the
// complete listing.
TEST(WindowsE2eTest, BreakEndsTheRunWith255) {
  Area area;
  int host_exit = 0;
  if (!HostDeliversBreaks(area.dir, host_exit)) {
    GTEST_SKIP() << "this host delivers no Ctrl-Break to a process group (Wine without a "
                    "console): the stand-in's own handler got none (exit "
                 << host_exit << ")";
  }
  for (int i = 0; i < 800; ++i)
    WriteFileBytes(area.files + "\\F" + std::to_string(i) + ".TXT", "x");
  std::string program = ProgramWithStandIn(area, "describe");
  RunResult full = RunTenvo({area.files, "full.bbs"}, {.cwd = area.work, .program = program});
  ASSERT_EQ(full.exit_code, 0);
  std::string complete = ReadFileBytes(area.work + "\\full.bbs");
  RunResult broken = RunTenvo(
      {area.files, "files.bbs"},
      {.cwd = area.work, .program = program, .signal_after_ms = 50, .signal_after_output = true});
  EXPECT_EQ(broken.exit_code, 255);
  EXPECT_TRUE(broken.out.ends_with(UsageBlock()));
  std::string listing = area.Listing();
  EXPECT_EQ(complete.compare(0, listing.size(), listing), 0);
}

// What an extraction leaves under the scratch names in the run's scratch folder (a folder, a
// hard link to another file) goes before the next archive, which still gets its description;
// the linked file is never read and keeps its attribute. The same names in the sysop's
// current directory stay as they are.
TEST(WindowsE2eTest, ScratchNamesOfAnyKindGoFromTheScratchFolderOnly) {
  Area area;
  std::string own = area.work + "\\FILE_ID.DIZ";
  std::filesystem::create_directories(own + "\\inner");
  WriteFileBytes(own + "\\inner\\x.txt", "x");
  std::string shared = area.dir.Write("shared.txt", "kept\r\n");
  SetFileAttributesA(shared.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string first = area.Add("FIRST.ZIP", kZipBytes);
  std::string zip = area.Add("GOOD.ZIP", kZipBytes);
  RunResult run = area.Run(ProgramWithStandIn(area, "plant"), {{"TENVO_STAND_IN_LINK", shared}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(area.RunFoldersNamed(area.Listing()),
            kListingHeader + Prefix("FIRST.ZIP", kZipBytes.size()) +
                "No description available.\r\n" + Prefix("GOOD.ZIP", kZipBytes.size()) + "Got " +
                area.HandedOver(zip) + "\r\n");
  EXPECT_EQ(area.Leftovers(), (std::vector<std::string>{"command-line.txt", "FILE_ID.DIZ"}));
  EXPECT_EQ(ReadFileBytes(own + "\\inner\\x.txt"), "x");
  EXPECT_NE(GetFileAttributesA(shared.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(ReadFileBytes(shared), "kept\r\n");
  SetFileAttributesA(shared.c_str(), FILE_ATTRIBUTE_NORMAL);
  (void)first;
}

// What an extractor writes to its error output reaches the console's standard error as lines
// of the program's own, naming the archive and the extractor: control bytes (tabs too) as
// "_", its CR LF line ends kept, even across two writes, the archive named by its own path
// where the extractor names the link it was handed, and a line of the second try that the
// first brought already left out; the counts follow.
TEST(WindowsE2eTest, ExtractorMessagesAreFiltered) {
  Area area;
  std::string noisy = area.Add("NOISY.ZIP", kZipBytes);
  RunResult run = area.Run(ProgramWithStandIn(area, "noisy"));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  std::string path = TypedForm(noisy);
  for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The stand-in's copy, as the configuration names it: "...\\SI.EXE".
  std::string start = "tenvo: " + path + ": SI.EXE: ";
  EXPECT_EQ(run.err, start + "bad_[2Jname__forged\r\n" + start + "end_of it\r\n" + start +
                         "cannot read " + path +
                         "\r\ntenvo: 1 file listed: 0 described from archives, 0 image lines, 1 "
                         "without description; 0 warnings\r\n");
}

// An extractor gets the file the program found, under its own name but in a folder of the
// run's own that holds nothing else: one that tries another name beside it (unzip reads
// GAME.zip for a GAME that is no ZIP) finds nothing there, and the archive cannot be
// changed while it runs. The link goes after each run and with the run.
TEST(WindowsE2eTest, ExtractorIsHandedTheArchiveItself) {
  Area area;
  std::string game = area.Add("GAME", std::string("PK\x03\x04", 4) + "game itself\r\n");
  std::string zip = area.Add("GAME.ZIP", std::string("PK\x03\x04", 4) + "the zip beside\r\n");
  RunResult run = area.Run(ProgramWithStandIn(area, "handed"));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(area.Listing(), kListingHeader + Prefix("GAME", std::filesystem::file_size(game)) +
                                "game itself locked 1 in folder\r\n" +
                                Prefix("GAME.ZIP", std::filesystem::file_size(zip)) +
                                "the zip beside locked 1 in folder\r\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
  EXPECT_EQ(ReadFileBytes(game), std::string("PK\x03\x04", 4) + "game itself\r\n");
}

// A UNC path is no DOS path: as either argument it ends the run with that argument's code.
TEST(WindowsE2eTest, UncPathsAreRefusedWithTheirCode) {
  Area area;
  area.Add("NOTES.TXT", "plain text");
  std::string program = ProgramWithStandIn(area, "describe");
  const std::string why = "UNC paths are not supported; map a drive letter to the share.\r\n";
  RunResult files =
      RunTenvo({"\\\\server\\share\\*.*", "files.bbs"}, {.cwd = area.work, .program = program});
  EXPECT_EQ(files.exit_code, 2);
  EXPECT_EQ(files.out, Banner() + ErrorReport(2) + why);
  RunResult listing =
      RunTenvo({area.files, "//server/share/files.bbs"}, {.cwd = area.work, .program = program});
  EXPECT_EQ(listing.exit_code, 7);
  EXPECT_EQ(listing.out, Banner() + ErrorReport(7) + why);
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// cmd.exe expands %NAME% even inside quotes and reads ^ & ! as its own: none of them may
// reach the extractor changed, nor run anything.
TEST(WindowsE2eTest, NamesWithCmdCharactersReachTheExtractorAsTheyAre) {
  const std::vector<std::string> names = {"A%OS%B.ZIP", "C^D.ZIP",    "E&ECHO X.ZIP", "F!OS!G.ZIP",
                                          "H%%I.ZIP",   "J%PATH.ZIP", "K) & (L.ZIP"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Area area;
    std::string zip = area.Add(name, kZipBytes);
    RunResult run = area.Run(ProgramWithStandIn(area, "describe"));
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(area.RunFoldersNamed(area.Listing()), kListingHeader +
                                                        Prefix(Upper(name), kZipBytes.size()) +
                                                        "Got " + area.HandedOver(zip) + "\r\n");
    EXPECT_EQ(run.err, BlankNameWarning(name, zip));
  }
}

// The files are listed in the order of their names as the listing shows them, as on POSIX,
// whatever order the host hands them out in (Wine hands out the Linux directory's);
// ListOrder=directory keeps the host's order.
TEST(WindowsE2eTest, FilesAreListedInNameOrderAsOnPosix) {
  Area area;
  for (const char* name : {"zeta.txt", "MUZAK221.TXT", "_under.txt", "Argus161.txt", "dd_1990.txt",
                           "b.txt", "10.txt", "Alpha.txt", "DD 1990.TXT"}) {
    area.Add(name, std::string("plain text for ") + name + "\r\n");
  }
  auto listing_of = [&](const std::vector<std::string>& names) {
    std::string listing = kListingHeader;
    for (const std::string& name : names) {
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      listing += Prefix(upper, std::filesystem::file_size(area.files + "\\" + name)) +
                 "No description available.\r\n";
    }
    return listing;
  };
  RunResult run = area.Run(area.Program("tenvo.exe", std::nullopt));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(area.Listing(),
            listing_of({"10.txt", "Alpha.txt", "Argus161.txt", "b.txt", "DD 1990.TXT",
                        "dd_1990.txt", "MUZAK221.TXT", "zeta.txt", "_under.txt"}));
  std::filesystem::remove(area.work + "\\files.bbs");
  std::vector<std::string> host_order;
  for (const auto& entry : std::filesystem::directory_iterator(area.files)) {
    host_order.push_back(entry.path().filename().string());
  }
  RunResult kept = area.Run(area.Program("tenvo.exe", "ListOrder=directory\r\n"));
  ASSERT_EQ(kept.exit_code, 0) << kept.out << kept.err;
  EXPECT_EQ(area.Listing(), listing_of(host_order));
}

// Names with characters the OEM code page lacks are shown with "_" and still described: every
// file operation, the extractor's path and the image probe after it included, uses the host's
// own UTF-16 name.
TEST(WindowsE2eTest, NamesOutsideTheCodePageAreDescribed) {
  Area area;
  auto put = [&](const char8_t* name, const std::string& bytes) {
    std::ofstream(std::filesystem::path(area.files) / std::filesystem::path(name), std::ios::binary)
        << bytes;
  };
  // Wine in a locale that is not UTF-8 cannot list a name outside ASCII at all: the host then
  // shows the program nothing to describe.
  {
    std::filesystem::path probe = std::filesystem::path(area.dir.path()) / u8"\u0174.probe";
    std::ofstream(probe) << "x";
    WIN32_FIND_DATAW data;
    HANDLE find =
        FindFirstFileW((std::filesystem::path(area.dir.path()) / L"*.probe").c_str(), &data);
    bool listed = find != INVALID_HANDLE_VALUE && std::wstring(data.cFileName) == L"\u0174.probe";
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    std::filesystem::remove(probe);
    if (!listed) GTEST_SKIP() << "this host lists no name outside ASCII (Wine in a C locale)";
  }
  put(u8"\u0174ales.zip", kZipBytes);    // W with circumflex
  put(u8"\u65E5\u672C.gif", kGifBytes);  // two CJK characters
  put(u8"\u0174ide.zip", kGifBytes);     // an image under an archive's name
  RunResult run = area.Run(ProgramWithStandIn(area, "describe"));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  std::string listing = area.Listing();
  std::size_t zip = listing.find("_ALES.ZIP ");
  ASSERT_NE(zip, std::string::npos) << listing;
  std::string zip_entry = listing.substr(zip, listing.find("\r\n", zip) - zip);
  EXPECT_NE(zip_entry.find("  Got "), std::string::npos) << zip_entry;
  EXPECT_TRUE(zip_entry.ends_with("ales.zip")) << zip_entry;
  EXPECT_NE(listing.find("__.GIF      "), std::string::npos) << listing;
  EXPECT_NE(listing.find("_IDE.ZIP    "), std::string::npos) << listing;
  EXPECT_EQ(listing.find("No description available."), std::string::npos) << listing;
  const std::string image_line = "GIF89a [  32   16    2 ]";
  ASSERT_NE(listing.find(image_line), std::string::npos) << listing;
  EXPECT_NE(listing.find(image_line), listing.rfind(image_line))
      << "both images described: " << listing;
  EXPECT_EQ(run.err, "");
}

// Standard error names the file of an exit 7 by its host path, with the host's own words, and
// counts the run, as on POSIX.
TEST(WindowsE2eTest, ErrorLineNamesTheFileOnStandardError) {
  Area area;
  area.Add("NOTES.TXT", "plain text");
  RunResult run = RunTenvo({area.files, "missing\\files.bbs"}, {.cwd = area.work});
  ASSERT_EQ(run.exit_code, 7) << run.out << run.err;
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  std::string start = "TENVO: " + upper(TypedForm(area.work)) + "\\MISSING\\FILES.BBS: ";
  EXPECT_TRUE(upper(run.err).starts_with(start)) << run.err;
  std::size_t line_end = run.err.find("\r\n");
  ASSERT_NE(line_end, std::string::npos) << run.err;
  EXPECT_GT(line_end, start.size()) << "no reason: " << run.err;
  // What became of the listing, then the counts.
  std::string rest = run.err.substr(line_end + 2);
  EXPECT_TRUE(upper(rest).starts_with(start.substr(0, start.size() - 2) + " WAS NOT CREATED\r\n"))
      << run.err;
  EXPECT_TRUE(rest.ends_with(
      "\r\ntenvo: 0 files listed: 0 described from archives, 0 image lines, 0 without "
      "description; 0 warnings\r\n"))
      << run.err;
}

// A name that names a file is that file alone, as on POSIX; a file whose full path is longer
// than 255 characters is named on standard error with the reason, by the run that names it
// (exit code 2) and by a run over its folder (listed undescribed, a warning).
TEST(WindowsE2eTest, NamedFileAloneAndPathsOverTheLimitNamed) {
  Area area;
  std::size_t room = 150 - DosForm(area.files).size() - 1;
  std::string folder = area.files + "\\" + std::string(room, 'd');
  std::filesystem::create_directories(folder);
  ASSERT_EQ(DosForm(folder).size(), 150u);
  std::string over_name = std::string(101, 'O') + ".TXT";  // 150 + 1 + 105 = 256
  std::string over = folder + "\\" + over_name;
  WriteFileBytes(over, "plain text");
  SetLocalMtime(over, 1995, 3, 14);
  std::string notes = area.Add("NOTES.TXT", "plain text");
  area.Add("NOTES.TXT.BAK", "plain text");
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string too_long = ": PATH TOO LONG (A FULL PATH MAY HOLD AT MOST 255 CHARACTERS)";

  RunResult one = RunTenvo({notes, "files.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(one.exit_code, 0) << one.out << one.err;
  EXPECT_EQ(area.Listing(),
            kListingHeader + Prefix("NOTES.TXT", 10) + "No description available.\r\n");

  RunResult named = RunTenvo({over, "over.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(named.exit_code, 2);
  EXPECT_EQ(named.out, Banner() + PathTooLongReport(2));
  EXPECT_EQ(upper(named.err),
            upper("tenvo: " + TypedForm(over) + too_long + "\r\n" +
                  "tenvo: 0 files listed: 0 described from archives, 0 image lines, 0 without "
                  "description; 0 warnings\r\n"));

  RunResult all = RunTenvo({folder, "over.bbs"}, {.cwd = area.work, .env = area.Env()});
  EXPECT_EQ(all.exit_code, 0) << all.out;
  EXPECT_EQ(ReadFileBytes(area.work + "\\over.bbs"),
            kListingHeader + Prefix(over_name, 10) + "No description available.\r\n");
  EXPECT_EQ(upper(all.err),
            upper("tenvo: " + TypedForm(over) + too_long + ": listed without a description\r\n" +
                  "tenvo: 1 file listed: 0 described from archives, 0 image lines, 1 without "
                  "description; 1 warning\r\n"));
}

// A program path with blanks goes in quotes in tenvo.cfg, and the line still works.
TEST(WindowsE2eTest, QuotedProgramPathInTheConfiguration) {
  Area area;
  // Short, for the configuration's 80-character lines.
  std::string folder = area.dir.MakeDir("S T");
  std::string copy = folder + "\\s i.exe";
  std::filesystem::copy_file(StandIn(), copy);
  std::string zip = area.Add("GOOD.ZIP", kZipBytes);
  std::string program = area.Program("tenvo.exe", "unZIP=\"" + DosForm(copy) + "\" describe\r\n");
  RunResult run = area.Run(program);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(area.RunFoldersNamed(area.Listing()), kListingHeader +
                                                      Prefix("GOOD.ZIP", kZipBytes.size()) +
                                                      "Got " + area.HandedOver(zip) + "\r\n");
}

TEST(WindowsE2eTest, ReadOnlyListingIsNeverWritten) {
  Area area;
  area.Add("NOTES.TXT", "plain text");
  std::string listing = area.work + "\\files.bbs";
  WriteFileBytes(listing, "old\r\n");
  SetFileAttributesA(listing.c_str(), FILE_ATTRIBUTE_READONLY);
  if ((GetFileAttributesA(listing.c_str()) & FILE_ATTRIBUTE_READONLY) == 0) {
    GTEST_SKIP() << "this host keeps no read-only attribute (Wine run as root maps it onto "
                    "permissions that root ignores)";
  }
  RunResult run = area.Run(ProgramWithStandIn(area, "describe"));
  EXPECT_EQ(run.exit_code, 7);
  EXPECT_EQ(run.out, Banner() + ErrorReport(7));
  EXPECT_EQ(ReadFileBytes(listing), "old\r\n");
  SetFileAttributesA(listing.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// An extractor that outlives the time limit is stopped with what it started; the file gets
// no description and the run goes on to the next file.
TEST(WindowsE2eTest, ChildThatOutlivesTheTimeLimitIsStoppedWithItsChildren) {
  Area area;
  std::string slow = area.Add("SLOW.ZIP", kZipBytes);
  std::string text = area.Add("NOTES.TXT", "plain text");
  RunResult run = area.Run(ProgramWithStandIn(area, "hang", "TimeLimit=2\r\n"));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(area.Listing(),
            kListingHeader + Prefix("NOTES.TXT", 10) + "No description available.\r\n" +
                Prefix("SLOW.ZIP", kZipBytes.size()) + "No description available.\r\n");
  // The grandchild beat in the working folder (the stand-in's log); it must have stopped with
  // the run.
  std::string beats = area.work + "\\heartbeat.txt";
  ASSERT_TRUE(std::filesystem::exists(beats));
  auto before = std::filesystem::file_size(beats);
  Sleep(500);
  EXPECT_EQ(std::filesystem::file_size(beats), before) << "the extractor's child still runs";
}

// A fault of the program itself is reported with its DOS code; stack exhaustion comes last,
// since on a host that calls no handler for it (checked with the stand-in first) it is
// skipped.
TEST(WindowsE2eTest, FaultsReportWithTheirCodes) {
  TempDir host_check;
  const std::string lacking = WhatHostLacksOnStackOverflow(host_check);
  struct Case {
    const char* kind;
    int code;
  } cases[] = {{"memory", 216}, {"divide", 200}, {"oom", 203}, {"stack", 202}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    if (c.code == 202 && !lacking.empty()) {
      GTEST_SKIP() << "when a stack runs out this host (Wine) " << lacking
                   << "; Windows runs the handler on the reserve";
    }
    TempDir dir;
    std::string listing = DosForm(dir / "out.txt");
    RunResult run =
        RunTenvo({c.kind, listing}, {.cwd = dir.path(), .program = BuildPath(TENVO_FAULT_PROGRAM)});
    EXPECT_EQ(run.exit_code, c.code) << run.out;
    std::regex report(
        "Usage:    Tenvo <files_to_query> <text_file_output>\r\n[^]*"
        "An unanticipated error occurred, please contact Orlan with the following data:\r\n"
        "Address = [0-9]+:[0-9]+\r\n"
        "Code    = " +
        std::to_string(c.code) + "\r\n");
    EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "written before the fault\r\n");
  }
}

}  // namespace
}  // namespace tenvo::testing
