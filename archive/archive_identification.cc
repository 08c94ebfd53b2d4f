#include "archive/archive_identification.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "archive/extractor_table.h"
#include "base/io_error.h"
#include "runtime/byte_file.h"

namespace tenvo {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::size_t kHeaderSize = 64;

// One row of the signature table. A rule with an empty pattern is the one that tests the
// first two header bytes directly (1A followed by 0A or 0B).
struct SignatureRule {
  std::size_t start;  // 1-based position in the header's hex text; always odd
  std::string_view pattern;
  std::string_view kind;
};

// Walked from the top; the first rule that matches names the family, so the order settles
// every overlap (1A 48 50 is HYPER before PAK and ARC, the ZOO tag before the ZOO text, the
// LHA method tag before the LHA stubs). The two LHA 2.13 stub rows end inside the stub's
// copyright notice: header bytes 57 to 61 are its author's name in ASCII, as in every such stub.
constexpr std::array<SignatureRule, 29> kSignatureTable = {{
    {1, "5543321A", "UC2"},
    {1, "526172", "RAR"},
    {1, "484C53515A", "SQZ"},
    {1, "504B", "ZIP"},
    {1,
     "4D5AEF01190000000600D10CFFFF2003000400000001F0FF1E0000000001436F7079726967687420313938392D"
     "3139393020504B5741524520496E632E20416C",
     "ZIP"},
    {1,
     "4D5A76010600000002000206FFFFF0FF706700000001F0FF1E00000000000000B87067A34E0CBF560CB9705F2B"
     "CF32C0F3AAB430CD21A3520CA12C00A3500CE8",
     "ZIP"},
    {1,
     "4D5A99011F0001000600890CFFFF0000206100000001F0FF520000001411504B4C49544520436F70722E203139"
     "39302D393220504B5741524520496E632E2041",
     "ZIP"},
    {1,
     "4D5ABA01060000000200890B0010F0FF1CC000000001F0FF1E00000000000000B91CBABF9A0C2BCF32C0F3AAB4"
     "30CD21A302BA892614BAE83300B8A80AE8D401",
     "ZIP"},
    {1, "4850414B", "HPACK"},
    {1, "91334846", "PAH"},
    {41, "DCA7C4FD", "ZOO"},
    {1, "5A4F4F", "ZOO"},
    {5, "2D6C68", "LHA"},
    // LArc's and PMarc's methods in the same header.
    {5, "2D6C7A342D", "LHA"},
    {5, "2D6C7A352D", "LHA"},
    {5, "2D6C7A732D", "LHA"},
    {5, "2D706D302D", "LHA"},
    {5, "2D706D312D", "LHA"},
    {5, "2D706D322D", "LHA"},
    {1,
     "4D5A99010400000002000010FFFFF0FF000100000001F0FF1C00000000000000EB7920004C4841277320534658"
     "20322E31334C2028632920"
     "596F736869"
     "2C2031",
     "LHA"},
    {1,
     "4D5A64000400000002000010FFFFF0FF000100000001F0FF1C00000000000000EB7920004C4841277320534658"
     "20322E3133532028632920"
     "596F736869"
     "2C2031",
     "LHA"},
    {1, "4841", "HA"},
    {1, "60EA", "ARJ"},
    {1,
     "4D5A0A001E0000000200640FFFFF3D05800000000E0088031C000000524A5358FFFFBA40042E89163A02B430CD"
     "218B2E02FFFF008B1E2C008EDAA390008C068E",
     "ARJ"},
    {1,
     "4D5AD1000B0000000200120EFFFFCB01800000000E0035011C000000524A5358FFFFBA62012E89163A02B430CD"
     "218B2E02FFFF008B1E2C008EDAA390008C068E",
     "ARJ"},
    {1, "1A4850", "HYPER"},
    {1, "", "PAK"},
    {1,
     "4D5AD3000E00060020007900FFFF8E0180070000E10900003E0000000100FB306A72000000000000000000000000"
     "00000000000000000000000000000000A605",
     "PAK"},
    {1, "1A", "ARC"},
}};

constexpr bool TableIsWellFormed() {
  for (const SignatureRule& rule : kSignatureTable) {
    if (rule.start % 2 != 1) return false;
    if (rule.pattern.size() % 2 != 0) return false;
    if (rule.start - 1 + rule.pattern.size() > 2 * kHeaderSize) return false;
  }
  return true;
}
static_assert(TableIsWellFormed(), "every rule covers whole header bytes inside the header");

bool RuleMatches(const SignatureRule& rule, const Str255& header_hex) {
  if (rule.pattern.empty()) {
    // Header byte 1 is 1A and header byte 2 is 0A or 0B.
    std::string_view first_two = header_hex.Slice(0, 4);
    return first_two == "1A0A" || first_two == "1A0B";
  }
  return header_hex.Slice(rule.start - 1, rule.pattern.size()) == rule.pattern;
}

}  // namespace

Str255 HexOfByte(std::uint8_t value) {
  Str255 hex;
  hex.Append(kHexDigits[value / 16]);
  hex.Append(kHexDigits[value % 16]);
  return hex;
}

Str255 HexOfText(const Str255& source, std::uint8_t count) {
  Str255 hex;
  // A count beyond the text would read characters that are not there; the text's end stops
  // the walk instead.
  std::size_t n = count < source.Length() ? count : source.Length();
  for (std::size_t i = 0; i < n; ++i) hex += HexOfByte(source.Byte(i));
  return hex;
}

ArchiveKind IdentifyArchive(const Str255& path) {
  ByteFile file;
  // A failure already pending from the caller's writes is taken here too and counts as this
  // file's failure, so nothing is left pending either way.
  if (!file.OpenReadingResult(path)) return "Error";

  // Bytes past the end of a short file stay zero: no stub row ends in zero bytes, so a short
  // file can never pass for a self-extracting stub.
  static char start[kIdentificationStart];
  std::size_t read = file.Read(start, kIdentificationStart);
  std::fill(start + read, start + kIdentificationStart, '\0');
  file.Close();
  // A failed read or close is dropped: the walk decides on what was read.
  IoResult();
  const char* header = start;

  // The later families' signatures are longer than most of the table's and sit where the
  // table's short ones could match by chance (a TAR's first bytes are a member's name, which
  // may begin "HA" or "PK"): they come first, for the families the configuration turned on.
  ArchiveKind later = IdentifyLaterFamily(reinterpret_cast<const unsigned char*>(start), read);
  if (later == "7Z" && !ExtractorCommand(ArchiveFamily::k7z).Empty()) return later;
  if (later == "TAR" && !ExtractorCommand(ArchiveFamily::kTar).Empty()) return later;

  Str255 header_hex = HexOfText(Str255(std::string_view(header, kHeaderSize)),
                                static_cast<std::uint8_t>(kHeaderSize));
  for (const SignatureRule& rule : kSignatureTable) {
    if (RuleMatches(rule, header_hex)) return ArchiveKind(rule.kind);
  }
  return ArchiveKind();
}

}  // namespace tenvo
