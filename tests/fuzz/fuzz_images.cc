// Each image probe and the whole chain on a file's bytes: what must hold, not only that
// nothing crashes.
#include <cstdlib>

#include "base/io_error.h"
#include "image/image_chain.h"
#include "image/image_probes.h"
#include "image/image_summary.h"
#include "tests/fuzz/fuzz_input_file.h"

using namespace tenvo;

namespace {

bool Same(const ImageSummary& a, const ImageSummary& b) {
  return a.type_text == b.type_text && a.width == b.width && a.height == b.height &&
         a.colour_text == b.colour_text && a.lite_marker == b.lite_marker;
}

// The JPEG walk as a model of its own, over the bytes in memory: the same answers as the
// probe's walk through its buffer, wherever heads and frame headers fall.
void CheckJpegWalk(const std::uint8_t* data, std::size_t size, const ImageSummary& s) {
  auto at = [&](std::uint64_t i) { return data[i]; };
  auto be16 = [&](std::uint64_t i) { return static_cast<unsigned>(at(i) << 8 | at(i + 1)); };
  std::uint64_t m = 4 + be16(4);
  bool found = false;
  while (m + 4 <= size) {
    if (at(m + 1) == 0xC0) {
      found = true;
      break;
    }
    m += 2 + be16(m + 2);
  }
  if (found && m + 2 + 11 <= size) {
    const char* colours = at(m + 2 + 7) >= 2 ? " color]" : " grey ]";
    if (s.height != static_cast<std::int32_t>(be16(m + 2 + 3)) ||
        s.width != static_cast<std::int32_t>(be16(m + 2 + 5)) || !(s.colour_text == colours)) {
      std::abort();
    }
  } else if (s.width != 0 || s.height != 0 || !(s.colour_text == " ???? ]")) {
    std::abort();
  }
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
      if (probe == ProbeJpeg) CheckJpegWalk(data, size, CurrentImageSummary());
    }
  }
  if (yes > 1) std::abort();  // the five formats exclude each other
  ImageSummary chain = DescribeImage(path);
  if (IoErrorPending()) std::abort();
  CheckSummary(chain);
  if (!chain.type_text.Empty() && yes == 0) std::abort();
  return 0;
}
