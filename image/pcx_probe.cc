#include "image/image_probes.h"

namespace tenvo {

// Placeholder until the probe lands.
bool ProbePcx(const Str79&) { return false; }

}  // namespace tenvo
