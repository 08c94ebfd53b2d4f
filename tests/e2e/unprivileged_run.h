// Running the built program as a user that file modes bind, for the tests of unreadable
// files: where the tests run as root (as CI runs them), that is the user nobody, through
// setpriv. Everything that user must reach (the program, its configuration file, the files
// to list) is a copy in the test's area, never the build's or the source tree's own: a clone
// may lie under a folder of mode 0700, which only its owner may enter.
#ifndef TENVO_TESTS_E2E_UNPRIVILEGED_RUN_H_
#define TENVO_TESTS_E2E_UNPRIVILEGED_RUN_H_

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/support/run_tenvo.h"

namespace tenvo::testing {

inline const char* const kNoUnprivilegedUser =
    "the tests run as root and this host has no user nobody to run the program as, so a "
    "mode of 000 would stop nothing";

// Mode 000 means nothing to root, so where the tests run as root the program runs as the user
// nobody, in an area that user may use; an ordinary user runs it as itself.
struct UnprivilegedRun {
  bool as_nobody = geteuid() == 0;
  uid_t uid = getuid();
  gid_t gid = getgid();

  bool possible = true;

  UnprivilegedRun() {
    if (!as_nobody) return;
    struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
      as_nobody = false;
      possible = false;
      return;
    }
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
  // False where the tests run as root and there is no user nobody to run the program as: a
  // mode of 000 would then stop nothing.
  bool Possible() const { return possible; }
  // Why that user cannot reach the path (a folder on the way there it may not search);
  // empty when it can.
  std::string WhyUnreachable(const std::string& path) const {
    std::filesystem::path way;
    for (const auto& part : std::filesystem::path(path)) {
      way /= part;
      struct stat st {};
      if (stat(way.c_str(), &st) != 0) return way.string() + " is not there";
      if (!S_ISDIR(st.st_mode) || way == std::filesystem::path(path)) continue;
      mode_t search = st.st_uid == uid ? S_IXUSR : st.st_gid == gid ? S_IXGRP : S_IXOTH;
      if ((st.st_mode & search) == 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return way.string() + " (mode " + mode + ") cannot be searched by uid " +
               std::to_string(uid);
      }
    }
    return std::string();
  }
  // Hands the area to that user: it may read everything and write in the working folder.
  // Fails, saying why, where the area lies where that user cannot reach it (TMPDIR under a
  // folder of mode 0700, say).
  ::testing::AssertionResult Prepare(const Area& area) const {
    if (!as_nobody) return ::testing::AssertionSuccess();
    std::string why = WhyUnreachable(area.dir.path());
    if (!why.empty()) {
      return ::testing::AssertionFailure()
             << "the test's area " << area.dir.path() << " is out of reach of the user the "
             << "program runs as: " << why
             << "; set TMPDIR to a folder every user may search, /tmp for instance";
    }
    chmod(area.dir.path().c_str(), 0755);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(area.dir.path())) {
      if (entry.path().string().rfind(area.work, 0) == 0) {
        lchown(entry.path().c_str(), uid, gid);
      } else if (!entry.is_symlink()) {
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0) continue;
        mode_t mode = st.st_mode & 07777;
        chmod(entry.path().c_str(), mode | 0444 | ((mode & 0100) != 0 ? 0111 : 0));
      }
    }
    chown(area.work.c_str(), uid, gid);
    chown(area.tmp.c_str(), uid, gid);
    return ::testing::AssertionSuccess();
  }
  // Runs the program over the area, which Prepare has handed over; the program is a copy in
  // the area (Area::Program), the listing files.bbs in the working folder unless named.
  RunResult Run(const Area& area, const std::string& program,
                const std::string& listing = "files.bbs") const {
    if (!as_nobody) {
      return RunTenvo({area.files, listing},
                      {.cwd = area.work, .env = area.Env(), .program = program});
    }
    std::vector<std::string> args = {"--reuid=" + std::to_string(uid),
                                     "--regid=" + std::to_string(gid), "--clear-groups"};
    for (const std::string& word : CommandFor(program)) args.push_back(word);  // cross builds
    args.insert(args.end(), {area.files, listing});
    return RunTenvo(args, {.cwd = area.work, .env = area.Env(), .program = "/usr/bin/setpriv"});
  }
};

}  // namespace tenvo::testing

#endif  // TENVO_TESTS_E2E_UNPRIVILEGED_RUN_H_
