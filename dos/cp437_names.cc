#include "dos/cp437_names.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tenvo {
namespace {

// The character of every CP437 byte as DOS shows it. Of the control bytes only tab, LF and CR
// keep their meaning, as the console's line ends and layout; every other one is its glyph, so
// no byte of the report can reach a terminal as a control.
constexpr std::array<std::uint16_t, 256> kCodePoints = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x0009, 0x000A, 0x2642,
    0x2640, 0x000D, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

char Cp437ByteOf(std::uint32_t code_point) {
  // The C1 controls, like the C0 ones, are shown as "_".
  if (code_point < 0xA0) return '_';
  for (std::size_t i = 0x80; i < kCodePoints.size(); ++i) {
    if (kCodePoints[i] == code_point) return static_cast<char>(i);
  }
  return '_';
}

// The length of the valid UTF-8 sequence at the start of TEXT (2 to 4 bytes: ASCII is not
// asked for), and its code point; 0 when it is not one (overlong, a surrogate, beyond
// U+10FFFF, cut short).
std::size_t DecodeSequence(std::string_view text, std::uint32_t& code_point) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
  code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kLeast[length] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// The name with each well-formed UTF-8 sequence beyond ASCII replaced by what ON_SEQUENCE
// appends for it (its code point, and the sequence itself); ASCII, and a byte that is no
// UTF-8, is kept.
template <typename OnSequence>
std::string MapSequences(std::string_view host_name, OnSequence on_sequence) {
  std::string shown;
  shown.reserve(host_name.size());
  for (std::size_t at = 0; at < host_name.size();) {
    auto byte = static_cast<unsigned char>(host_name[at]);
    std::uint32_t code_point = 0;
    std::size_t length = byte < 0x80 ? 0 : DecodeSequence(host_name.substr(at), code_point);
    if (length == 0) {
      shown += host_name[at];
      ++at;
    } else {
      on_sequence(shown, code_point, host_name.substr(at, length));
      at += length;
    }
  }
  return shown;
}

}  // namespace

std::string HostNameToCp437(std::string_view host_name) {
  return MapSequences(host_name, [](std::string& shown, std::uint32_t code_point,
                                    std::string_view) { shown += Cp437ByteOf(code_point); });
}

std::size_t Cp437CharToUtf8(unsigned char byte, char* out) {
  std::uint32_t code_point = kCodePoints[byte];
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (code_point >> 12));
  out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 3;
}

std::string HostNameForListing(std::string_view host_name) {
  return MapSequences(host_name,
                      [](std::string& shown, std::uint32_t code_point, std::string_view sequence) {
                        if (code_point < 0xA0) {
                          shown += '_';  // a C1 control, which a UTF-8 terminal would act on
                        } else {
                          shown.append(sequence);
                        }
                      });
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    auto byte = static_cast<unsigned char>(text[at]);
    std::uint32_t code_point = 0;
    std::size_t length = byte < 0x80 ? 0 : DecodeSequence(text.substr(at), code_point);
    at += length == 0 ? 1 : length;
  }
  return count;
}

}  // namespace tenvo
