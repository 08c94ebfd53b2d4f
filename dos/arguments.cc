// The command-line arguments in DOS form, as the host gave them at start.
#include <utility>

#include "dos/dos_internal.h"
#include "dos/dos_services.h"

namespace tenvo {
namespace {

std::vector<std::string> arguments;

}  // namespace

void StoreArguments(std::vector<std::string> dos_forms) {
  arguments = std::move(dos_forms);
}

int ArgumentCount() {
  return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1;
}

Str255 ArgumentText(int n) {
  if (n < 0 || n >= static_cast<int>(arguments.size())) return Str255();
  return Str255(arguments[static_cast<std::size_t>(n)]);
}

std::size_t ArgumentLength(int n) {
  if (n < 0 || n >= static_cast<int>(arguments.size())) return 0;
  return arguments[static_cast<std::size_t>(n)].size();
}

std::string ArgumentWhole(int n) {
  if (n < 0 || n >= static_cast<int>(arguments.size())) return {};
  return arguments[static_cast<std::size_t>(n)];
}

}  // namespace tenvo
