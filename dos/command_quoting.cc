/*
 * Builds quoted words and command lines as new strings, with no shared state; the caller picks the
 * rule of whatever will parse them.
 */
#include "dos/command_quoting.h"

namespace tenvo {

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  return quoted;
}

std::wstring CmdQuoted(std::wstring_view text) {
  std::wstring quoted = L"\"";
  for (wchar_t c : text) {
    if (c == L'%') {
      quoted += L"%%cd:~,%";
    } else {
      quoted += c;
    }
  }
  quoted += L"\"";
  return quoted;
}

std::string CmdCommandLine(std::string_view interpreter, std::string_view line) {
  std::string command = "\"";
  command += interpreter;
  command += "\" /D /V:OFF /S /C \"";
  command += line;
  command += "\"";
  return command;
}

std::wstring WindowsArgument(std::wstring_view text) {
  // An empty text must be quoted, or the argument would vanish from the line.
  if (!text.empty() && text.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(text);
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : text) {
    if (c == L'\\') {
      // Held back until the next character tells whether the run needs doubling.
      ++backslashes;
      continue;
    }
    // Backslashes are literal but before a quote, where each pair stands for one.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  quoted += L'"';
  return quoted;
}

}  // namespace tenvo
