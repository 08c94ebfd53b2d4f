// End-to-end tests of tenvo.exe beside a live board: an upload its writer still holds, a
// download that holds an archive while the run hands it over, two runs over one area at once,
// and what runs that have ended left in the temp folder. The other programs are played by the
// stand-in's hold mode, which opens a file as a writer or a reader of the board would.
//
// Windows removes no name of a file that another program holds open without sharing deletion
// (as fopen "rb" holds one): Wine keeps the same sharing rules (CreateFileW's share modes,
// checked across processes), so every case here runs as on Windows. What Wine cannot show is
// the deletion of Windows 10 on NTFS that takes a name away at once
// (SetFileInformationByHandle with FileDispositionInfoEx and FILE_DISPOSITION_POSIX_SEMANTICS,
// which Wine refuses with ERROR_INVALID_PARAMETER): here a removed link's name stays until
// the program that shares its file closes it, as on older Windows, and the run waits for the
// name to go, which covers both.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/e2e/win32_e2e_helpers.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// The counts line as the Windows program ends it, with CR LF.
std::string Counts(int listed, int archives, int images, int undescribed, int warnings) {
  std::string line = CountsLine(listed, archives, images, undescribed, warnings);
  return line.substr(0, line.size() - 1) + "\r\n";
}

// A copy of the program whose tenvo.cfg names the stand-in for ZIP archives: a copy of it in
// the area, so that the line stays within the configuration's 80 characters wherever the
// build tree lies.
std::string ProgramWithStandIn(const Area& area, const std::string& mode) {
  std::string stand_in = area.dir.MakeDir("bin") + "\\si.exe";
  std::filesystem::copy_file(StandIn(), stand_in,
                             std::filesystem::copy_options::overwrite_existing);
  return area.Program("tenvo.exe", "unZIP=\"" + DosForm(stand_in) + "\" " + mode + "\r\n");
}

// Another program of the board, holding FILE as the stand-in's hold mode does until it ends
// (at most a minute; TRIGGER and LINGER_MS end it earlier) or the test is done with it.
class Holder {
 public:
  Holder(const std::string& sharing, const std::string& file, const std::string& trigger = "",
         int linger_ms = 0) {
    std::string command = "\"" + StandIn() + "\" hold " + sharing + " \"" + file + "\"";
    if (!trigger.empty()) command += " \"" + trigger + "\" " + std::to_string(linger_ms);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      return;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    // Holding once FILE.held is there.
    for (int waited = 0; waited < 30 * 1000; waited += 10) {
      // Gone once the holder has written it and closed it.
      std::error_code ec;
      if (std::filesystem::remove(file + ".held", ec)) {
        holding_ = true;
        return;
      }
      if (WaitForSingleObject(process_, 10) == WAIT_OBJECT_0) return;
    }
  }
  ~Holder() { Stop(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holding() const { return holding_; }
  // Lets the file go now.
  void Stop() {
    if (process_ == nullptr) return;
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
    process_ = nullptr;
  }
  // Waits until it has let the file go by itself.
  bool Ended(DWORD ms) const {
    return process_ != nullptr && WaitForSingleObject(process_, ms) == WAIT_OBJECT_0;
  }

 private:
  HANDLE process_ = nullptr;
  bool holding_ = false;
};

// Sets a file's or folder's last change this many minutes back.
void MakeOlder(const std::string& path, int minutes) {
  HANDLE handle = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER at{{now.dwLowDateTime, now.dwHighDateTime}};
  at.QuadPart -= static_cast<ULONGLONG>(minutes) * 60 * 10 * 1000 * 1000;
  FILETIME then{at.LowPart, at.HighPart};
  SetFileTime(handle, nullptr, nullptr, &then);
  CloseHandle(handle);
}

// An upload that its writer still holds, sharing nothing, cannot be read: it is listed as
// today and the sysop is told why, once, however many probes tried it.
TEST(LiveBoardE2eTest, UploadStillBeingWrittenIsWarnedOf) {
  Area area;
  std::string busy = area.Add("BUSY.ZIP", kZipBytes);
  std::string text = area.Add("NOTES.TXT", "plain text");
  Holder writer("none", busy);
  ASSERT_TRUE(writer.holding());
  RunResult run = area.Run(ProgramWithStandIn(area, "describe"));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(area.Listing(), kListingHeader + Prefix("BUSY.ZIP", kZipBytes.size()) +
                                "No description available.\r\n" + Prefix("NOTES.TXT", 10) +
                                "No description available.\r\n");
  EXPECT_EQ(run.out, Banner() + ProcessingLine(busy) + NoDescriptionLine(busy) + Separator() +
                         ProcessingLine(text) + NoDescriptionLine(text) + Separator() +
                         "Mission accomplished!\r\n");
  EXPECT_EQ(Upper(run.err), Upper("tenvo: " + TypedForm(busy) + ": in use by another program\r\n" +
                                  Counts(2, 0, 0, 2, 1)));
}

// A writer that lets the upload go within a moment of the run's arrival: the run waits for it
// and describes it. The writer ends half a second after the first archive's extractor has
// run, while the run is already at the upload.
TEST(LiveBoardE2eTest, UploadFinishedMeanwhileIsDescribed) {
  Area area;
  std::string first = area.Add("A.ZIP", kZipBytes);
  std::string busy = area.Add("B.ZIP", kZipBytes);
  Holder writer("none", busy, area.work + "\\command-line.txt", 500);
  ASSERT_TRUE(writer.holding());
  RunResult run = area.Run(ProgramWithStandIn(area, "describe"));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(writer.Ended(0)) << "the writer still held the upload when the run ended";
  EXPECT_EQ(area.RunFoldersNamed(area.Listing()),
            kListingHeader + Prefix("A.ZIP", kZipBytes.size()) + "Got " + area.HandedOver(first) +
                "\r\n" + Prefix("B.ZIP", kZipBytes.size()) + "Got " + area.HandedOver(busy) +
                "\r\n");
  EXPECT_EQ(run.err, "");
}

// Two runs over one area, started together, each with its own listing: each extractor reads
// the upload for a while, so that each run's link to it outlasts the other's hold. Both
// listings are whole, every link was alone in its folder, and nothing is left in the temp
// folder.
TEST(LiveBoardE2eTest, TwoRunsAtOnceLeaveNoFolderBehind) {
  Area area;
  const int kUploads = 12;
  for (int i = 0; i < kUploads; ++i) {
    area.Add("U" + std::to_string(10 + i) + ".ZIP", std::string("PK\x03\x04", 4) + "upload\r\n");
  }
  std::string program = ProgramWithStandIn(area, "handed");
  RunResult runs[2];
  auto run = [&](int n) {
    runs[n] = RunTenvo({area.files, "files" + std::to_string(n) + ".bbs"},
                       {.cwd = area.work,
                        .env = area.Env({{"TENVO_STAND_IN_PAUSE_MS", "60"}}),
                        .program = program});
  };
  std::thread second(run, 1);
  run(0);
  second.join();
  std::string expected = kListingHeader;
  for (int i = 0; i < kUploads; ++i) {
    expected += Prefix("U" + std::to_string(10 + i) + ".ZIP", 12) + "upload locked 1 in folder\r\n";
  }
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(runs[n].exit_code, 0) << runs[n].out << runs[n].err;
    EXPECT_EQ(runs[n].err, "");
    EXPECT_EQ(ReadFileBytes(area.work + "\\files" + std::to_string(n) + ".bbs"), expected);
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(area.tmp)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

// A download that holds an archive (fopen "rb": no deletion shared) past the run's end keeps
// the link the run handed the extractor: the run waits a moment, then names the folder it
// leaves once, and the next run, once that download has ended, removes it.
TEST(LiveBoardE2eTest, FolderKeptByADownloadIsNamedAndTheNextRunRemovesIt) {
  Area area;
  std::string zip = area.Add("GAME.ZIP", std::string("PK\x03\x04", 4) + "game\r\n");
  std::string program = ProgramWithStandIn(area, "handed");
  Holder download("read", zip);
  ASSERT_TRUE(download.holding());
  RunResult run = area.Run(program);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(area.Listing(),
            kListingHeader + Prefix("GAME.ZIP", 10) + "game locked 1 in folder\r\n");
  EXPECT_EQ(area.RunFoldersNamed(run.err),
            "tenvo: " + area.RunFolders() +
                "tenvo.*: cannot be removed yet: another program holds a file in it; the next "
                "run removes it\r\n" +
                Counts(1, 1, 0, 0, 1));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(area.tmp)) {
    left.push_back(entry.path().string());
  }
  ASSERT_EQ(left.size(), 1u);
  download.Stop();
  // Only a folder quiet for some minutes is taken for a run's that has ended.
  MakeOlder(left[0], 60);
  area.Add("NOTES.TXT", "plain text");
  std::filesystem::remove(area.work + "\\files.bbs");
  RunResult next = area.Run(program);
  ASSERT_EQ(next.exit_code, 0) << next.out << next.err;
  EXPECT_EQ(next.err, "");
  EXPECT_EQ(area.Leftovers(), std::vector<std::string>{});
}

// What the next run removes of the temp folder: only folders of the run's own name that no
// live run holds and that have been quiet for some minutes, with everything in them.
TEST(LiveBoardE2eTest, OnlyFoldersOfEndedRunsAreRemoved) {
  Area area;
  area.Add("NOTES.TXT", "plain text");
  auto folder = [&](const std::string& name, bool old) {
    std::string path = area.tmp + "\\" + name;
    std::filesystem::create_directories(path + "\\inner");
    WriteFileBytes(path + "\\inner\\GAME.ZIP", "x");
    if (old) {
      MakeOlder(path + "\\inner", 60);
      MakeOlder(path, 60);
    }
    return path;
  };
  folder("tenvo.00aa01", true);  // ended
  folder("tenvo.00AA02", true);  // ended, in capitals
  std::string live = folder("tenvo.00aa03", true);
  folder("tenvo.00aa04", false);  // changed a moment ago: an earlier version's live run
  folder("tenvo.notrun", true);   // not a run's name
  folder("tenvo.00aa0501", true);
  WriteFileBytes(area.tmp + "\\tenvo.00aa06", "a file");
  MakeOlder(area.tmp + "\\tenvo.00aa06", 60);
  // A live run holds its folder as the program does: listing it, sharing no deletion.
  HANDLE held = CreateFileA(live.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RunResult run = area.Run(ProgramWithStandIn(area, "describe"));
  CloseHandle(held);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(area.Leftovers(),
            (std::vector<std::string>{"tmp/tenvo.00aa03", "tmp/tenvo.00aa04", "tmp/tenvo.00aa0501",
                                      "tmp/tenvo.00aa06", "tmp/tenvo.notrun"}));
  EXPECT_EQ(ReadFileBytes(live + "\\inner\\GAME.ZIP"), "x");
}

}  // namespace
}  // namespace tenvo::testing
