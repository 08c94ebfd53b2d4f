// The image probe chain: GIF, JPEG, BMP, PNG and PCX, first yes wins.
#ifndef TENVO_IMAGE_IMAGE_CHAIN_H_
#define TENVO_IMAGE_IMAGE_CHAIN_H_

#include "base/short_string.h"
#include "image/image_summary.h"

namespace tenvo {

// An empty type text means that the file is no image of a known kind. Leaves no I/O error
// pending and no file open.
ImageSummary DescribeImage(const Str255& path);

}  // namespace tenvo

#endif  // TENVO_IMAGE_IMAGE_CHAIN_H_
