// The warnings the host layer raises for the sysop, each once per cause.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/sysop_report.h"
#include "dos/dos_internal.h"

namespace tenvo {

void WarnUnreadable(const std::string& host_path, std::string_view reason) {
  // The identification and every image probe open the same file: one warning for it. Only
  // the last file warned of is kept, since one file is examined at a time.
  static std::string last_warned;
  if (!ExaminedFilesHeld() || host_path == last_warned) return;
  last_warned = host_path;
  Warn(host_path, reason);
}

void WarnProgramNotStarted(std::string_view program, std::string_view reason) {
  // At most one name per configured command, however many archives the run meets.
  static std::vector<std::string> warned;
  if (std::find(warned.begin(), warned.end(), program) != warned.end()) return;
  warned.emplace_back(program);
  Warn(program, reason);
}

}  // namespace tenvo
