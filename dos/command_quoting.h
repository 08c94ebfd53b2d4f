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

// A cmd.exe argument: double quotes keep "&", "^", "|", "<", ">", "(" and blanks literal,
// and delayed expansion ("!NAME!") is turned off for the line (see CmdCommandLine). But
// cmd.exe expands "%NAME%" even inside quotes, and no escape works there: each "%" becomes
// "%%cd:~,%", which cmd.exe reads as a "%" followed by an empty cut of %CD%, so no name
// between two "%" is ever looked up. A Windows name cannot hold the double quote itself.
std::wstring CmdQuoted(std::wstring_view text);

// The full command line for INTERPRETER: the interpreter quoted (its path may hold blanks),
// then /D (no AutoRun commands), /V:OFF (no delayed expansion), /S /C and the line in outer
// quotes, which /S strips again, so that a quoted program path at the line's start works.
std::string CmdCommandLine(std::string_view interpreter, std::string_view line);

// One argument of a Windows command line, for a program started without cmd.exe: read back
// whole by the C runtime's rules (CommandLineToArgvW's), whatever it holds. A text with no
// blank, tab or double quote stays as it is; otherwise it goes in double quotes, and the
// backslashes before a quote inside or before the closing one are doubled.
std::wstring WindowsArgument(std::wstring_view text);

}  // namespace tenvo

#endif  // TENVO_DOS_COMMAND_QUOTING_H_
