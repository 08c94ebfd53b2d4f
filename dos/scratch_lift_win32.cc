// Bringing a member that an extractor left in a folder of the scratch folder up to a scratch
// name at its top. No step may be a reparse point (a link or a junction), and only a plain
// file is moved.
#include <windows.h>

#include <string>
#include <string_view>

#include "dos/dos_services.h"
#include "dos/win32_internal.h"

namespace tenvo {

bool LiftScratchMember(std::string_view stored_path, std::string_view scratch_name) {
  const std::wstring& folder = win::ScratchFolder();
  if (folder.empty() || stored_path.empty()) return false;
  std::wstring path = folder;
  for (std::size_t start = 0;;) {
    std::size_t end = stored_path.find_first_of("/\\", start);
    std::string_view part =
        stored_path.substr(start, end == std::string_view::npos ? end : end - start);
    if (part == "." && end != std::string_view::npos) {  // "./GAME/FILE_ID.DIZ", as tar writes
      start = end + 1;
      continue;
    }
    if (part.empty() || part == "." || part == ".." ||
        part.find_first_of(":*?\"<>|") != std::string_view::npos) {
      return false;
    }
    // The names an archive's directory gives are read as bytes; a description's path is ASCII.
    path += L'\\';
    for (char c : part) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
      path += static_cast<wchar_t>(c);
    }
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return false;
    }
    bool last = end == std::string_view::npos;
    if (last != ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)) return false;
    if (last) break;
    start = end + 1;
  }
  std::wstring target = folder + L'\\';
  for (char c : scratch_name) target += static_cast<wchar_t>(c);
  return MoveFileExW(path.c_str(), target.c_str(), 0) != 0;
}

}  // namespace tenvo
