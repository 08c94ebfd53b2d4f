// Runs the probe chain over files chosen from public image test suites that nobody on this
// team made (tests/data/real/images, with truth.tsv: what an independent image library read
// from each file). The rules the probes follow are narrower than the formats, so each file is
// first judged here by those rules from its leading bytes; a file the rules accept must get
// the type, width and height the truth gives, and every file, the damaged and the foreign
// ones included, must get a sound answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/io_error.h"
#include "image/image_chain.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

namespace fs = std::filesystem;

struct Truth {
  std::string format;  // "error" when the library could not read the file
  long width = 0;
  long height = 0;
  std::string type;  // Grayscale, TrueColor, Palette...
};

std::map<std::string, Truth> ReadTruth(const fs::path& file) {
  std::map<std::string, Truth> rows;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string path, format, width, height, depth, type;
    std::getline(fields, path, '\t');
    std::getline(fields, format, '\t');
    std::getline(fields, width, '\t');
    std::getline(fields, height, '\t');
    std::getline(fields, depth, '\t');
    std::getline(fields, type, '\t');
    rows[path] = {format, std::atol(width.c_str()), std::atol(height.c_str()), type};
  }
  return rows;
}

unsigned U16Le(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
unsigned U16Be(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]);
}
std::uint8_t U8(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]);
}

// What the rules make of a file: the type text a probe gives, or empty with the reason why
// none takes it, and whether the truth's size is the one the listing must show.
struct Judgement {
  std::string type;
  std::string reason;          // why no probe takes it, or why the size shown differs
  bool size_matches = true;    // false: the truth's size is not what the rules show
  long width = 0, height = 0;  // the size the rules show when it differs from the truth's
};

Judgement Refused(std::string reason) {
  Judgement j;
  j.reason = std::move(reason);
  return j;
}

Judgement Taken(std::string type) {
  Judgement j;
  j.type = std::move(type);
  return j;
}

// The first frame marker of a JPEG, found the way a decoder does: marker segments from the
// start up to the first start of scan. Gives 0 when there is none.
std::uint8_t JpegFrameMarker(const std::string& b) {
  std::size_t at = 2;
  while (at + 4 <= b.size() && U8(b, at) == 0xFF) {
    std::uint8_t code = U8(b, at + 1);
    if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) return code;
    if (code == 0xDA) return 0;
    at += 2 + U16Be(b, at + 2);
  }
  return 0;
}

// The first image descriptor of a GIF, by its blocks; false when none is found.
bool GifFirstFrame(const std::string& b, unsigned& width, unsigned& height) {
  std::size_t at = 13;
  if (U8(b, 10) & 0x80) at += 3u << ((U8(b, 10) & 7) + 1);
  while (at < b.size()) {
    if (U8(b, at) == 0x2C) {
      if (at + 9 > b.size()) return false;
      width = U16Le(b, at + 5);
      height = U16Le(b, at + 7);
      return true;
    }
    if (U8(b, at) != 0x21 || at + 2 >= b.size()) return false;
    at += 2;
    while (at < b.size() && U8(b, at) != 0) at += 1 + U8(b, at);
    ++at;
  }
  return false;
}

Judgement Judge(const std::string& b, std::size_t file_size, bool image_name) {
  Judgement j;
  if (b.compare(0, 3, "GIF") == 0) {
    if (file_size < 11) return Refused("GIF shorter than its 11-byte header");
    j.type = b.substr(0, 6);
    unsigned frame_width = 0, frame_height = 0;
    if (GifFirstFrame(b, frame_width, frame_height) &&
        (frame_width != U16Le(b, 6) || frame_height != U16Le(b, 8))) {
      j.size_matches = false;
      j.width = U16Le(b, 6);
      j.height = U16Le(b, 8);
      j.reason = "GIF whose first frame is not the logical screen; the screen's size is shown";
    }
    return j;
  }
  if (b.size() >= 2 && U8(b, 0) == 0xFF && U8(b, 1) == 0xD8) {
    if (b.size() < 11 || U8(b, 2) != 0xFF || U8(b, 3) != 0xE0 ||
        b.compare(6, 5, std::string("JFIF\0", 5)) != 0) {
      return Refused("JPEG that does not begin with the JFIF APP0 segment (Exif and others)");
    }
    j.type = "JPEG";
    if (JpegFrameMarker(b) != 0xC0) {
      j.size_matches = false;
      j.reason = "JFIF without a baseline frame (progressive or extended): size not shown";
    }
    return j;
  }
  if (b.compare(0, 2, "BM") == 0) {
    if (file_size < 54) return Refused("BMP shorter than its 54-byte headers");
    if (U16Le(b, 14) < 40) {
      // The fields are read where the 40-byte header has them, so what the probe makes of
      // such a file says nothing about the image; only a sound answer is asked for.
      j.type = "?";
      j.reason = "BMP with a 12-byte core header, read at the 40-byte header's places";
      return j;
    }
    bool reserved_clear = U16Le(b, 6) == 0 && U16Le(b, 8) == 0;
    if (!reserved_clear && U16Le(b, 26) != 1)
      return Refused("BMP with reserved fields set and planes not 1");
    unsigned bits = U16Le(b, 28);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
      return Refused("BMP of " + std::to_string(bits) +
                     " bits per pixel (only 1, 4, 8 and 24 are taken)");
    }
    j.type = "wBMP";
    return j;
  }
  if (b.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) {
    // The chunk is looked for, not expected at offset 12: a file with a chunk of its own
    // before IHDR (an Apple CgBI one, for instance) is still taken.
    std::size_t ihdr = b.substr(0, std::min<std::size_t>(file_size, 1008)).find("IHDR", 8);
    if (ihdr == std::string::npos)
      return Refused("PNG without the IHDR letters in its first 1,008 bytes");
    if (ihdr + 17 > file_size) return Refused("PNG whose IHDR data is cut short");
    if (ihdr != 12) j.reason = "PNG with a chunk before IHDR, which is still found";
    j.type = "PiNG";
    return j;
  }
  if (b.size() >= 2 && U8(b, 0) == 0x0A) {
    std::uint8_t version = U8(b, 1);
    if (file_size < 128) return Refused("PCX shorter than its 128-byte header");
    if (version == 1 || version > 5) {
      return Refused(
          "file beginning with byte 0A but with no PCX version (text with a blank first line)");
    }
    return Taken("PCX");
  }
  if (b.size() >= 6 && b.compare(1, 3, "PNG") == 0) {
    return Refused("PNG whose signature was damaged (line ends converted and the like)");
  }
  return Refused(image_name ? "image file whose first bytes are none of the five signatures"
                            : "no image: the suites' texts and licences");
}

void ExpectSound(const ImageSummary& s) {
  if (s.type_text.Empty()) {
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
    EXPECT_TRUE(s.colour_text.Empty());
  } else {
    EXPECT_EQ(s.colour_text.Length(), 7u);
    EXPECT_EQ(s.colour_text.Empty() ? '\0' : s.colour_text.Last(), ']');
  }
  EXPECT_TRUE(s.lite_marker.Empty() ||
              (s.lite_marker == "(LITE)" && s.type_text.Slice(0, 3) == "GIF"));
}

TEST(ImageRealFiles, ProbesAgreeWithTheTruthWhereTheRulesApply) {
  const fs::path images = fs::path(TENVO_REAL_FILES_DIR) / "images";
  ASSERT_TRUE(fs::exists(images / "truth.tsv")) << "no truth.tsv in " << images.string();
  const std::map<std::string, Truth> truth = ReadTruth(images / "truth.tsv");
  // Each file is reached through a short link: many of the suites' own paths pass the 255
  // characters a DOS path may have.
  TempDir links;
  std::map<std::string, std::vector<std::string>> refused;  // reason -> files
  int files = 0, compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(images)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = fs::relative(entry.path(), images).generic_string();
    SCOPED_TRACE(relative);
    std::string link = links / ("f" + std::to_string(files++));
    ASSERT_EQ(symlink(fs::absolute(entry.path()).c_str(), link.c_str()), 0);

    std::string head = ReadFileBytes(entry.path().string());
    const std::size_t file_size = head.size();
    if (head.size() < 65536) head.resize(65536, '\0');  // room for the rules' own look-ups
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool image_name = extension == ".gif" || extension == ".jpg" || extension == ".jpeg" ||
                      extension == ".bmp" || extension == ".png" || extension == ".pcx";
    Judgement rule = Judge(head, file_size, image_name);

    ImageSummary got = DescribeImage(DosPath(link));
    EXPECT_EQ(IoResult(), 0) << "an I/O error was left pending";
    ExpectSound(got);
    if (rule.type == "?") {
      EXPECT_TRUE(got.type_text.Empty() || got.type_text == "wBMP");
      refused[rule.reason].push_back(relative);
      continue;
    }
    EXPECT_EQ(got.type_text.ToStd(), rule.type);
    if (rule.type.empty()) {
      refused[rule.reason].push_back(relative);
      continue;
    }
    if (!rule.reason.empty()) refused[rule.reason].push_back(relative);
    auto row = truth.find(relative);
    if (rule.size_matches && row != truth.end() && row->second.format != "error") {
      ++compared;
      // A bottom-up bitmap stores a positive height, a top-down one a negative height, which
      // the listing shows as stored; the truth gives the size.
      EXPECT_EQ(got.width, row->second.width);
      EXPECT_EQ(std::labs(got.height), row->second.height);
      if (rule.type == "wBMP") {
        EXPECT_EQ(got.height < 0, (U8(head, 25) & 0x80) != 0);  // the stored sign bit
      }
      if (rule.type == "JPEG") {
        bool grey = row->second.type.rfind("Gray", 0) == 0 || row->second.type == "Bilevel";
        EXPECT_EQ(got.colour_text.ToStd(), grey ? " grey ]" : " color]");
      }
    } else if (!rule.size_matches && rule.type == "JPEG") {
      // The walk runs on into the compressed data; it ends at the file's end unless it meets
      // a chance baseline marker there.
      if (got.width == 0) {
        EXPECT_EQ(got.colour_text.ToStd(), " ???? ]");
      }
    } else if (!rule.size_matches && rule.type.rfind("GIF", 0) == 0) {
      EXPECT_EQ(got.width, rule.width);
      EXPECT_EQ(got.height, rule.height);
    }
  }
  EXPECT_GT(compared, 0) << "no file's size was compared: are the truth's paths still right?";

  std::cout << "Checked " << files << " files; " << compared
            << " had type, width and height compared with the truth.\n"
            << "Files the rules refuse or read otherwise than the truth, and why:\n";
  // TENVO_LIST_ALL=1 in the environment lists every file of each reason.
  for (const auto& [reason, names] : refused) {
    std::cout << "  " << names.size() << " x " << reason << ", e.g. " << names.front() << "\n";
    if (std::getenv("TENVO_LIST_ALL") != nullptr) {
      for (const std::string& name : names) std::cout << "      " << name << "\n";
    }
  }
}

}  // namespace
}  // namespace tenvo::testing
