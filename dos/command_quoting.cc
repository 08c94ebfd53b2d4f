#include "dos/command_quoting.h"

namespace tenvo {

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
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

}  // namespace tenvo
