/*
 * Clearing assigns defaults into the one static record, so references handed out stay valid.
 */
#include "image/image_summary.h"

namespace tenvo {
namespace {
ImageSummary summary;
}  // namespace

ImageSummary& CurrentImageSummary() {
  return summary;
}

void ClearImageSummary() {
  summary = ImageSummary();
}

}  // namespace tenvo
