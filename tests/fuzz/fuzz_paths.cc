// Path helpers on any text: results stay within their capacities and in their forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/io_error.h"
#include "runtime/path_helpers.h"

using namespace tenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Str255 text(std::string_view(reinterpret_cast<const char*>(data), size));
  Str255 full = ExpandPath(text);
  // Always absolute and upper case: a drive, a colon, a backslash.
  if (full.Length() < 3 || full[1] != ':' || full[2] != '\\') std::abort();
  for (std::size_t i = 0; i < full.Length(); ++i) {
    if (full[i] >= 'a' && full[i] <= 'z') std::abort();
  }
  PathParts parts = SplitPath(text);
  if (parts.name.Length() > 8 || parts.extension.Length() > 4) {
    std::abort();
  }
  if (!parts.extension.Empty() && parts.extension[0] != '.') std::abort();
  FileSpec spec = ResolveFileSpec(text.View());
  if (!spec.full.starts_with(spec.directory.View())) std::abort();
  // The typed spelling is the same path: only letter case differs.
  if (spec.fits && spec.spelled.size() <= Str255::kCapacity &&
      !(ExpandPath(Str255(spec.spelled)) == spec.full)) {
    std::abort();
  }
  if (IoErrorPending()) std::abort();
  return 0;
}
