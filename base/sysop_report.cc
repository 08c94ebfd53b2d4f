#include "base/sysop_report.h"

#include <algorithm>
#include <vector>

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
  // Whether any line has been written: the counts line then ends the report.
  bool any_line = false;
  // What was said of the latest subject, which is the file at hand: its warnings' causes and
  // its extractors' lines, up to kMostRemembered of them.
  std::string subject;
  std::vector<std::string> said;
};

constexpr std::size_t kMostRemembered = 200;

// Built on the first call, so it is ready even during static initialization.
Report& State() {
  static Report report;
  return report;
}

// True when the same was said of the subject already; otherwise it is remembered.
bool SaidBefore(std::string_view subject, const std::string& key) {
  Report& r = State();
  // Only the latest subject is kept: files are visited one at a time, so this is what one
  // file's tries can repeat, and the memory stays that of one file.
  if (subject != r.subject) {
    r.subject = subject;
    r.said.clear();
  }
  if (std::find(r.said.begin(), r.said.end(), key) != r.said.end()) return true;
  if (r.said.size() < kMostRemembered) r.said.push_back(key);
  return false;
}

void WriteLine(std::string_view text) {
  Report& r = State();
  r.any_line = true;
  if (r.writer != nullptr) r.writer("tenvo: " + SysopText(text));
}

// "1 file", "2 files".
std::string Counted(long n, std::string_view one, std::string_view more) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : more);
}

}  // namespace

void SetSysopWriter(SysopWriter writer) {
  State().writer = writer;
}

std::string SysopText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '_';
  }
  return shown;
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

void Warn(std::string_view subject, std::string_view cause, std::string_view detail) {
  std::string text(cause);
  if (SaidBefore(subject, "warning: " + text)) return;
  ++State().warnings;
  if (!detail.empty()) text += " (" + std::string(detail) + ")";
  WriteLine(std::string(subject) + ": " + text);
}

void WriteProgramLine(std::string_view subject, std::string_view program, std::string_view text) {
  // The second try of an archive (DESC.SDI after FILE_ID.DIZ, the next extractor) often
  // brings the same complaint about it again.
  if (SaidBefore(subject, std::string(program) + ": " + std::string(text))) return;
  std::string line = subject.empty() ? std::string() : std::string(subject) + ": ";
  WriteLine(line + std::string(program) + ": " + std::string(text));
}

void WriteSysopLine(std::string_view text) {
  WriteLine(text);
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

long ListedCount() {
  return State().listed;
}

std::string CountsLine(bool entries_in_place) {
  const Report& r = State();
  // Files read for a listing that was then not put in place are listed nowhere: the line
  // says 0, and how many were read.
  std::string head = entries_in_place ? Counted(r.listed, "file listed", "files listed")
                                      : "0 files listed (" + std::to_string(r.listed) +
                                            " read, none put in place)";
  return "tenvo: " + head + ": " + std::to_string(r.from_archive) + " described from archives, " +
         Counted(r.image, "image line", "image lines") + ", " + std::to_string(r.undescribed) +
         " without description; " + Counted(r.warnings, "warning", "warnings");
}

void WriteRunEnd(const RunEnd& end) {
  const Report& r = State();
  bool error = end.exit_code == 2 || end.exit_code == 7;
  if (error) {
    if (r.failure_known && !end.reason_given) {
      WriteLine(r.failure_path + ": " + r.failure_reason);
    } else {
      WriteLine(end.reason);
    }
  }
  if (!end.stopped_by.empty()) {
    std::string line = "stopped by " + std::string(end.stopped_by);
    if (!end.listing.empty()) line += "; " + std::string(end.listing);
    WriteLine(line);
  } else if (!end.listing.empty()) {
    WriteLine(end.listing);
  }
  if (r.any_line && r.writer != nullptr) r.writer(CountsLine(end.entries_in_place));
}

}  // namespace tenvo
