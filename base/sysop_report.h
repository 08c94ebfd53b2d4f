// What the sysop is told on standard error: the cause of a run that ended with exit code 2
// or 7, the warnings of the run (each once per cause), and after either the counts of the run.
// A run with nothing to report writes nothing there, so that cron mails only when something
// went wrong. The console report on standard output is a channel of its own and never changes
// for what is written here.
//
// Every layer may note a failure or raise a warning; the program hands in the writer (the
// host's standard error) at its start. What is kept is a few run-wide integers and texts,
// nothing per visited file.
#ifndef TENVO_BASE_SYSOP_REPORT_H_
#define TENVO_BASE_SYSOP_REPORT_H_

#include <string>
#include <string_view>

namespace tenvo {

// Writes one line (without its line end) to the sysop's channel.
using SysopWriter = void (*)(std::string_view line);
void SetSysopWriter(SysopWriter writer);

// A host operation failed: the host path it concerned and the host's own error text. The
// latest one names the cause when the run then ends with exit code 2 or 7.
void NoteHostFailure(std::string_view host_path, std::string_view reason);
void ClearHostFailure();
// The latest failure concerned this file, named so for the sysop (a link's target, say).
void NoteHostFailureAt(std::string_view host_path);

// Writes "tenvo: SUBJECT: REASON" and counts a warning.
void Warn(std::string_view subject, std::string_view reason);

// What became of each listed file, for the counts.
enum class Tally { kFromArchive, kImage, kUndescribed };
void CountListed(Tally how);

// The end of the run: for exit code 2 or 7 the line of its cause (the latest host failure, or
// REASON when none is known or a reason was given), then, after that or after any warning,
// the line of counts.
void WriteRunEnd(int exit_code, std::string_view reason, bool reason_given);

// The counts line as it stands, for tests.
std::string CountsLine();

}  // namespace tenvo

#endif  // TENVO_BASE_SYSOP_REPORT_H_
