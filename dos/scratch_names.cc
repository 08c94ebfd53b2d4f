// The names the program declares as its own scratch files in the current directory.
#include <string>
#include <vector>

#include "dos/ascii_case.h"
#include "dos/dos_internal.h"
#include "dos/dos_services.h"

namespace tenvo {
namespace {

std::vector<std::string> scratch_names;

}  // namespace

bool IsBareName(std::string_view dos_path) {
  return dos_path.find('\\') == std::string_view::npos &&
         dos_path.find(':') == std::string_view::npos;
}

bool IsScratchName(std::string_view dos_name) {
  if (!IsBareName(dos_name)) return false;
  std::string upper = AsciiUpper(dos_name);
  for (const std::string& name : scratch_names) {
    if (name == upper) return true;
  }
  return false;
}

void DeclareScratchName(std::string_view name) {
  if (!IsScratchName(name)) scratch_names.push_back(AsciiUpper(name));
}

}  // namespace tenvo
