// The five image probes. Each opens the file itself, answers yes when it recognises its
// format and then has filled the current image summary; a no leaves the summary untouched.
#ifndef TENVO_IMAGE_IMAGE_PROBES_H_
#define TENVO_IMAGE_IMAGE_PROBES_H_

#include <cstdint>

#include "base/short_string.h"

namespace tenvo {

bool ProbeGif(const Str255& path);
void CheckGifLite(const Str255& path, std::uint32_t start, std::uint16_t colour_count);
bool ProbeJpeg(const Str255& path);
bool ProbeBmp(const Str255& path);
bool ProbePng(const Str255& path);
bool ProbePcx(const Str255& path);

}  // namespace tenvo

#endif  // TENVO_IMAGE_IMAGE_PROBES_H_
