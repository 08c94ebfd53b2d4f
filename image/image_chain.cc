#include "image/image_chain.h"

#include "image/image_probes.h"

namespace tenvo {

ImageSummary DescribeImage(const Str255& path) {
  ClearImageSummary();
  if (!ProbeGif(path) && !ProbeJpeg(path) && !ProbeBmp(path) && !ProbePng(path)) ProbePcx(path);
  return CurrentImageSummary();
}

}  // namespace tenvo
