// What the sysop is told on standard error: the cause of a run that ended with exit code 2
// or 7, what became of the listing when a run did not succeed, a break, the warnings of the
// run (each once per file and cause), what the extractors wrote, and after any of these the
// counts of the run. A run with nothing to report writes nothing there, so that cron mails
// only when something went wrong. The console report on standard output is a channel of its
// own and never changes for what is written here.
//
// Every line begins with "tenvo: " and is one line: whatever it carries of an uploader's text
// (a file name, a member name, an extractor's message about them) has its control bytes, line
// ends among them, written as "_", so that no name can start a line of its own or send a
// control sequence to the sysop's terminal.
//
// Every layer may note a failure or raise a warning; the program hands in the writer (the
// host's standard error) at its start. What is kept is a few run-wide integers and texts, and
// the warnings already given for the file at hand; nothing per visited file.
#ifndef TENVO_BASE_SYSOP_REPORT_H_
#define TENVO_BASE_SYSOP_REPORT_H_

#include <string>
#include <string_view>

namespace tenvo {

// Writes one line (without its line end) to the sysop's channel.
using SysopWriter = void (*)(std::string_view line);
void SetSysopWriter(SysopWriter writer);

// The text as a line of the sysop's channel shows it: every byte below 0x20 and 0x7F is "_".
std::string SysopText(std::string_view text);

// A host operation failed: the host path it concerned and the host's own error text. The
// latest one names the cause when the run then ends with exit code 2 or 7.
void NoteHostFailure(std::string_view host_path, std::string_view reason);
void ClearHostFailure();
// The latest failure concerned this file, named so for the sysop (a link's target, say).
void NoteHostFailureAt(std::string_view host_path);

// Writes "tenvo: SUBJECT: CAUSE" and counts a warning, unless the same cause was warned of for
// the same subject since the last warning about another one: a file whose extraction fails
// alike under each extractor tried is warned of once. DETAIL, when given, follows in
// parentheses; it does not make a cause another (the sizes that each extractor left, say).
void Warn(std::string_view subject, std::string_view cause, std::string_view detail = {});
// One line an extractor wrote to its standard error, as "tenvo: SUBJECT: PROGRAM: TEXT"
// (SUBJECT, the upload's host path, left out when empty); a line said of the file already is
// not said again.
void WriteProgramLine(std::string_view subject, std::string_view program, std::string_view text);
// Writes "tenvo: TEXT": what a usage error was.
void WriteSysopLine(std::string_view text);

// What became of each listed file, for the counts.
enum class Tally { kFromArchive, kImage, kUndescribed };
void CountListed(Tally how);
// How many files have been listed so far.
long ListedCount();

// How the run ended, for its last lines.
struct RunEnd {
  int exit_code = 0;
  // The reason line for exit code 2 or 7 when no host failure names the cause, and whether
  // it was given by the stop itself (it then wins over a noted failure).
  std::string_view reason;
  bool reason_given = false;
  // For a break, what stopped the run ("SIGTERM"); empty otherwise.
  std::string_view stopped_by;
  // What became of the listing ("/srv/area/files.bbs was not changed"); empty when there is
  // nothing to say (a success, a usage error).
  std::string_view listing;
  // False when the files the run read were not put in place (--replace kept the old listing).
  bool entries_in_place = true;
};

// The end of the run: for exit code 2 or 7 the line of its cause (the latest host failure, or
// the reason when none is known or one was given); for a break the line naming it; what
// became of the listing; then, after any line of the run, the line of counts.
void WriteRunEnd(const RunEnd& end);

// The counts line as it stands, for tests.
std::string CountsLine(bool entries_in_place = true);

}  // namespace tenvo

#endif  // TENVO_BASE_SYSOP_REPORT_H_
