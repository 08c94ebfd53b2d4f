#include "image/image_chain.h"

#include "image/image_probes.h"
#include "image/image_settings.h"

namespace tenvo {
namespace {

bool every_jpeg = false;

}  // namespace

void SetEveryJpeg(bool on) {
  every_jpeg = on;
}

bool EveryJpeg() {
  return every_jpeg;
}

ImageSummary DescribeImage(const Str255& path) {
  ClearImageSummary();
  if (!ProbeGif(path) && !ProbeJpeg(path) && !ProbeBmp(path) && !ProbePng(path)) ProbePcx(path);
  return CurrentImageSummary();
}

}  // namespace tenvo
