#include "archive/extractor_run.h"

namespace tenvo {

// Placeholder until extraction lands: no file gets a command.
Str255 CommandForFile(const Str79&) { return Str255(); }
bool RunExtractor(const Str79&, const Str255&, const Str255&) { return false; }

}  // namespace tenvo
