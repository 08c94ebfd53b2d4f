/*
 * Keeps one run-wide record of the latest failure, the warnings and the listing counts, and turns
 * it into lines for the installed writer. Noting and counting only change that record; Warn also
 * writes at once, and WriteRunEnd reads the totals at the end. Without a writer, lines are dropped
 * but counts still grow.
 */
#include "base/sysop_report.h"

namespace tenvo {
namespace {

struct Report {
  SysopWriter writer = nullptr;
  std::string failure_path;
  std::string failure_reason;
  bool failure_known = false;
  long listed = 0;
  long from_archive = 0;
  long image = 0;
  long undescribed = 0;
  long warnings = 0;
};

// Built on the first call, so it is ready even during static initialization.
Report& State() {
  static Report report;
  return report;
}

void WriteLine(const std::string& line) {
  if (State().writer != nullptr) State().writer(line);
}

}  // namespace

void SetSysopWriter(SysopWriter writer) {
  State().writer = writer;
}

void NoteHostFailure(std::string_view host_path, std::string_view reason) {
  Report& r = State();
  r.failure_path = host_path;
  r.failure_reason = reason;
  r.failure_known = true;
}

void NoteHostFailureAt(std::string_view host_path) {
  Report& r = State();
  // Without a noted failure there is no reason text to go with the path, so nothing changes.
  if (!r.failure_known) return;
  r.failure_path = host_path;
}

void ClearHostFailure() {
  Report& r = State();
  r.failure_known = false;
  r.failure_path.clear();
  r.failure_reason.clear();
}

void Warn(std::string_view subject, std::string_view reason) {
  ++State().warnings;
  WriteLine("tenvo: " + std::string(subject) + ": " + std::string(reason));
}

void CountListed(Tally how) {
  Report& r = State();
  // Counted once per call, beside exactly one tally below, so listed stays their sum.
  ++r.listed;
  switch (how) {
    case Tally::kFromArchive:
      ++r.from_archive;
      break;
    case Tally::kImage:
      ++r.image;
      break;
    case Tally::kUndescribed:
      ++r.undescribed;
      break;
  }
}

std::string CountsLine() {
  const Report& r = State();
  return "tenvo: " + std::to_string(r.listed) + " files listed: " + std::to_string(r.from_archive) +
         " described from archives, " + std::to_string(r.image) + " image lines, " +
         std::to_string(r.undescribed) + " without description; " + std::to_string(r.warnings) +
         " warnings";
}

void WriteRunEnd(int exit_code, std::string_view reason, bool reason_given) {
  const Report& r = State();
  // The values of kExitNoFiles and kExitIoCheck in base/stop.h; they must change together.
  bool error = exit_code == 2 || exit_code == 7;
  if (error) {
    if (r.failure_known && !reason_given) {
      WriteLine("tenvo: " + r.failure_path + ": " + r.failure_reason);
    } else {
      WriteLine("tenvo: " + std::string(reason));
    }
  }
  if (error || r.warnings > 0) WriteLine(CountsLine());
}

}  // namespace tenvo
