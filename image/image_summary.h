// The run-wide record that the image probes fill.
#ifndef TENVO_IMAGE_IMAGE_SUMMARY_H_
#define TENVO_IMAGE_IMAGE_SUMMARY_H_

#include <cstdint>

#include "base/short_string.h"

namespace tenvo {

struct ImageSummary {
  Str255 type_text;  // empty when no probe recognised the file
  std::int32_t width = 0;
  std::int32_t height = 0;
  Str255 colour_text;  // 7 characters, ending in "]"
  Str255 lite_marker;  // "(LITE)" or empty
};

// The one summary of the run; DescribeImage clears it before the probes write into it.
ImageSummary& CurrentImageSummary();
void ClearImageSummary();

}  // namespace tenvo

#endif  // TENVO_IMAGE_IMAGE_SUMMARY_H_
