// Each image probe and the whole chain on a file's bytes: what must hold, not only that
// nothing crashes.
#include <cstdlib>

#include "image/image_chain.h"
#include "image/image_probes.h"
#include "image/image_summary.h"
#include "run/io_error.h"
#include "tests/fuzz/fuzz_input_file.h"

using namespace tenvo;

namespace {

bool Same(const ImageSummary& a, const ImageSummary& b) {
  return a.type_text == b.type_text && a.width == b.width && a.height == b.height &&
         a.colour_text == b.colour_text && a.lite_marker == b.lite_marker;
}

void CheckSummary(const ImageSummary& s) {
  if (s.type_text.Empty()) return;
  if (s.colour_text.Length() != 7 || s.colour_text.Last() != ']') std::abort();
  if (!(s.lite_marker == "") && !(s.lite_marker == "(LITE)")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Str255 path(fuzz::DosPathOf(fuzz::WriteInput("image", data, size)));
  bool (*probes[])(const Str255&) = {ProbeGif, ProbeJpeg, ProbeBmp, ProbePng, ProbePcx};
  int yes = 0;
  for (auto probe : probes) {
    ClearImageSummary();
    ImageSummary before = CurrentImageSummary();
    bool answer = probe(path);
    if (IoErrorPending()) std::abort();
    if (!answer && !Same(before, CurrentImageSummary())) std::abort();  // a no touches nothing
    if (answer) {
      ++yes;
      CheckSummary(CurrentImageSummary());
    }
  }
  if (yes > 1) std::abort();  // the five formats exclude each other
  ImageSummary chain = DescribeImage(path);
  if (IoErrorPending()) std::abort();
  CheckSummary(chain);
  if (!chain.type_text.Empty() && yes == 0) std::abort();
  return 0;
}
