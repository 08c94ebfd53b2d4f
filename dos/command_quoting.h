// How a file name is put into a command interpreter's line so that no character of it can
// change what the line does: one rule per interpreter, kept apart from the hosts so that both
// are tested everywhere.
#ifndef TENVO_DOS_COMMAND_QUOTING_H_
#define TENVO_DOS_COMMAND_QUOTING_H_

#include <string>
#include <string_view>

namespace tenvo {

// A POSIX shell word: single quotes, each quote inside written as '\''.
std::string ShellQuoted(std::string_view text);

// cmd.exe expands "%NAME%" even inside double quotes, and "!NAME!" with delayed expansion on;
// no escape character works inside quotes. So a file name never goes into a cmd.exe line: the
// line names an environment variable that holds it, quoted. cmd.exe expands a variable once
// and does not read the expanded text for further "%" or "!" (delayed expansion is turned
// off), and the quotes keep "&", "^", "|", "<", ">" and "(" in the value literal. A Windows
// name cannot hold the double quote itself.
constexpr std::string_view kArchivePathVariable = "TENVO_ARCHIVE_PATH";
std::string CmdVariableReference();

// The full command line for INTERPRETER: the interpreter quoted (its path may hold blanks),
// then /D (no AutoRun commands), /V:OFF (no delayed expansion), /S /C and the line in outer
// quotes, which /S strips again, so that a quoted program path at the line's start works.
std::string CmdCommandLine(std::string_view interpreter, std::string_view line);

}  // namespace tenvo

#endif  // TENVO_DOS_COMMAND_QUOTING_H_
