#include "archive/archive_identification.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/io_error.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// The text padded with zero bytes up to the offset, then the tail.
std::string At(std::string text, std::size_t offset, std::string_view tail) {
  text.resize(offset, '\0');
  text += tail;
  return text;
}

// Each call gets a file of its own: the program never sees a file change under the same name
// between two examinations, and its runtime may keep what it read of one.
std::string Identify(const TempDir& dir, const std::string& bytes) {
  static int serial = 0;
  std::string path = dir.Write("probe" + std::to_string(++serial) + ".bin", bytes);
  return IdentifyArchive(Str255(DosForm(path))).ToStd();
}

// The first 64 bytes of the nine self-extracting stubs that the table knows, with the kind
// each one gives. Rows 14 and 15 carry the stub author's five ASCII letters at bytes 57-61.
struct Stub {
  const char* hex;
  const char* kind;
};
const Stub kStubs[] = {
    {"4D5AEF01190000000600D10CFFFF2003000400000001F0FF1E0000000001436F7079726967687420313938392D"
     "3139393020504B5741524520496E632E20416C",
     "ZIP"},
    {"4D5A76010600000002000206FFFFF0FF706700000001F0FF1E00000000000000B87067A34E0CBF560CB9705F2B"
     "CF32C0F3AAB430CD21A3520CA12C00A3500CE8",
     "ZIP"},
    {"4D5A99011F0001000600890CFFFF0000206100000001F0FF520000001411504B4C49544520436F70722E203139"
     "39302D393220504B5741524520496E632E2041",
     "ZIP"},
    {"4D5ABA01060000000200890B0010F0FF1CC000000001F0FF1E00000000000000B91CBABF9A0C2BCF32C0F3AAB4"
     "30CD21A302BA892614BAE83300B8A80AE8D401",
     "ZIP"},
    {"4D5A99010400000002000010FFFFF0FF000100000001F0FF1C00000000000000EB7920004C4841277320534658"
     "20322E31334C2028632920596F7368692C2031",
     "LHA"},
    {"4D5A64000400000002000010FFFFF0FF000100000001F0FF1C00000000000000EB7920004C4841277320534658"
     "20322E3133532028632920596F7368692C2031",
     "LHA"},
    {"4D5A0A001E0000000200640FFFFF3D05800000000E0088031C000000524A5358FFFFBA40042E89163A02B430CD"
     "218B2E02FFFF008B1E2C008EDAA390008C068E",
     "ARJ"},
    {"4D5AD1000B0000000200120EFFFFCB01800000000E0035011C000000524A5358FFFFBA62012E89163A02B430CD"
     "218B2E02FFFF008B1E2C008EDAA390008C068E",
     "ARJ"},
    {"4D5AD3000E00060020007900FFFF8E0180070000E10900003E0000000100FB306A72000000000000000000000000"
     "00000000000000000000000000000000A605",
     "PAK"},
};

TEST(HexTest, BytesBecomeTwoUpperCaseDigits) {
  EXPECT_EQ(HexOfByte(0), "00");
  EXPECT_EQ(HexOfByte(26), "1A");
  EXPECT_EQ(HexOfByte(0xAB), "AB");
  EXPECT_EQ(HexOfByte(255), "FF");
  EXPECT_EQ(HexOfText(Str255("PK\x03\x04"), 4), "504B0304");
  EXPECT_EQ(HexOfText(Str255("PK\x03\x04"), 1), "50");
  EXPECT_EQ(HexOfText(Str255("PK"), 0), "");
  std::string ones(128, '\xFF');
  EXPECT_EQ(HexOfText(Str255(ones.substr(0, 127)), 127), std::string(254, 'F'));
  EXPECT_EQ(HexOfText(Str255(ones), 128), std::string(255, 'F'));  // cut at 255
}

// One minimal header for every row of the table, in table order.
TEST(IdentifyArchiveTest, EveryRowOfTheTable) {
  TempDir dir;
  struct Case {
    std::string bytes;
    const char* kind;
  };
  std::vector<Case> cases = {
      {"UC2\x1A", "UC2"},
      {"Rar", "RAR"},
      {"HLSQZ", "SQZ"},
      {"PK", "ZIP"},
      {FromHex(kStubs[0].hex), "ZIP"},
      {FromHex(kStubs[1].hex), "ZIP"},
      {FromHex(kStubs[2].hex), "ZIP"},
      {FromHex(kStubs[3].hex), "ZIP"},
      {"HPAK", "HPACK"},
      {"\x91\x33\x48\x46", "PAH"},
      {At("", 20, "\xDC\xA7\xC4\xFD"), "ZOO"},
      {"ZOO", "ZOO"},
      {At("", 2, "-lh"), "LHA"},
      {FromHex(kStubs[4].hex), "LHA"},
      {FromHex(kStubs[5].hex), "LHA"},
      {"HA", "HA"},
      {"\x60\xEA", "ARJ"},
      {FromHex(kStubs[6].hex), "ARJ"},
      {FromHex(kStubs[7].hex), "ARJ"},
      {"\x1AHP", "HYPER"},
      {"\x1A\x0A", "PAK"},
      {"\x1A\x0B", "PAK"},
      {FromHex(kStubs[8].hex), "PAK"},
      {"\x1A\x08TEST.TXT", "ARC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Identify(dir, c.bytes), c.kind) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(IoResult(), 0);
  }
}

// A near miss of each short row names no family: its signature one byte short (the byte
// after it reads as zero) or with its last or first byte wrong. Those starting 1A still fall
// to the ARC row, which takes any 1A first byte. The stub rows have their own near misses
// below.
TEST(IdentifyArchiveTest, NearMissesOfEveryRowAreNotIdentified) {
  TempDir dir;
  struct Case {
    std::string signature;  // the whole signature, at its offset
    const char* kind;
    const char* near_miss_kind;
  };
  const Case cases[] = {
      {"UC2\x1A", "UC2", ""},
      {"Rar", "RAR", ""},
      {"HLSQZ", "SQZ", ""},
      {"PK", "ZIP", ""},
      {"HPAK", "HPACK", ""},
      {"\x91\x33\x48\x46", "PAH", ""},
      {At("", 20, "\xDC\xA7\xC4\xFD"), "ZOO", ""},
      {"ZOO", "ZOO", ""},
      {At("", 2, "-lh"), "LHA", ""},
      {"HA", "HA", ""},
      {"\x60\xEA", "ARJ", ""},
      {"\x1AHP", "HYPER", "ARC"},
      {"\x1A\x0A", "PAK", "ARC"},
      {"\x1A\x0B", "PAK", "ARC"},
      {"\x1A", "ARC", ""},
  };
  for (const Case& c : cases) {
    std::string name = ::testing::PrintToString(c.signature);
    ASSERT_EQ(Identify(dir, c.signature), c.kind) << name;
    // The signature followed by other bytes is still the family's.
    ASSERT_EQ(Identify(dir, c.signature + "more"), c.kind) << name;
    std::string short_by_one = c.signature.substr(0, c.signature.size() - 1);
    EXPECT_EQ(Identify(dir, short_by_one), c.signature.size() == 1 ? "" : c.near_miss_kind)
        << name << " one byte short";
    EXPECT_EQ(Identify(dir, short_by_one + "\xFF"), c.signature.size() == 1 ? "" : c.near_miss_kind)
        << name << " ending in FF";
    std::string last_wrong = c.signature;
    last_wrong.back() = static_cast<char>(last_wrong.back() ^ 0x06);
    EXPECT_EQ(Identify(dir, last_wrong + "more"), c.signature.size() == 1 ? "" : c.near_miss_kind)
        << name << " with its last byte wrong";
    std::size_t first = c.signature.find_first_not_of('\0');
    std::string first_wrong = c.signature;
    first_wrong[first] = static_cast<char>(first_wrong[first] ^ 0x06);
    EXPECT_EQ(Identify(dir, first_wrong + "more"), "") << name << " with its first byte wrong";
  }
}

// The first rule that matches wins, so the order settles what several rows would take.
TEST(IdentifyArchiveTest, TableOrderSettlesOverlaps) {
  TempDir dir;
  const std::string zoo_tag = "\xDC\xA7\xC4\xFD";
  struct Case {
    std::string bytes;
    const char* kind;
  } cases[] = {
      {"Rar!" + At("", 16, zoo_tag), "RAR"},  // nothing before row 2 takes Rar
      {At("PK", 20, zoo_tag), "ZIP"},         // nor before row 4 takes PK
      {"PK-lh", "ZIP"},
      {At("HA", 20, zoo_tag), "ZOO"},  // the ZOO tag at bytes 21-24 comes first
      {At("\x60\xEA", 20, zoo_tag), "ZOO"},
      {At("\x1A\x0A", 20, zoo_tag), "ZOO"},
      {At("ZOO 2.10 Archive", 20, zoo_tag), "ZOO"},
      {"HA-lh0-", "LHA"},  // the LHA method tag beats HA, ARJ, ARC
      {"\x60\xEA-lh5-", "LHA"},
      {"\x1A\x0A-lh5-", "LHA"},
      {"\x1A\xED-lz5-", "LHA"},  // LArc's and PMarc's methods are LHA tags too
      {"\x1A\xED-lz4-", "LHA"},
      {"\x1E\xED-lzs-", "LHA"},
      {"\x1E\xED-pm0-", "LHA"},
      {"\x1E\xED-pm1-", "LHA"},
      {"\x1A\xED-pm2-", "LHA"},
      {"\x1A\xED-pm3-", "ARC"},  // no such method: the header size byte decides
      {"\x1A\xED-lz7-", "ARC"},
      {"HAX", "HA"},
      {"\x60\xEA\x29\x00", "ARJ"},
      {"\x1AHP", "HYPER"},  // before the PAK and ARC rows
      {"\x1AHQ", "ARC"},
      {"\x1A\x0C", "ARC"},
      {"\x1A\x09", "ARC"},
      {"\x1A", "ARC"},  // the byte after it reads as zero
      {"\x1AH", "ARC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Identify(dir, c.bytes), c.kind) << ::testing::PrintToString(c.bytes);
  }
}

// A stub row takes a file only when all 64 of its first bytes are the stub's.
TEST(IdentifyArchiveTest, StubsMatchOnlyByteForByte) {
  TempDir dir;
  for (const Stub& stub : kStubs) {
    std::string bytes = FromHex(stub.hex);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(Identify(dir, bytes + "rest of the program"), stub.kind) << stub.hex;
    for (std::size_t offset : {2u, 31u, 56u, 63u}) {
      std::string changed = bytes;
      changed[offset] = static_cast<char>(changed[offset] ^ 0x01);
      EXPECT_EQ(Identify(dir, changed), "") << stub.hex << " changed at " << offset;
    }
    // Cut short, the missing last byte reads as zero and no stub ends in zero.
    EXPECT_EQ(Identify(dir, bytes.substr(0, 63)), "") << stub.hex;
  }
}

TEST(IdentifyArchiveTest, OnlyTheFirst64BytesCount) {
  TempDir dir;
  EXPECT_EQ(Identify(dir, At("", 64, "PK\x03\x04")), "");
  EXPECT_EQ(Identify(dir, At("PK", 4096, "garbage")), "ZIP");
  EXPECT_EQ(Identify(dir, "Rar"), "RAR");  // a 3-byte file
  EXPECT_EQ(Identify(dir, "pk"), "");
  EXPECT_EQ(Identify(dir, "MZ plain program"), "");
  EXPECT_EQ(Identify(dir, ""), "");
  EXPECT_EQ(Identify(dir, std::string(64, '\0')), "");
}

TEST(IdentifyArchiveTest, FilesThatCannotBeOpenedGiveError) {
  TempDir dir;
  EXPECT_EQ(IdentifyArchive(Str255(DosForm(dir / "missing.zip"))), "Error");
  EXPECT_EQ(IoResult(), 0);
  dir.MakeDir("folder.zip");
  EXPECT_EQ(IdentifyArchive(Str255(DosForm(dir / "folder.zip"))), "Error");
  EXPECT_EQ(IoResult(), 0);
}

// Files are only read, so a read-only archive is identified like any other.
TEST(IdentifyArchiveTest, ReadOnlyArchiveIsIdentified) {
  TempDir dir;
  std::string path = dir.Write("ro.zip", "PK\x03\x04");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(IdentifyArchive(Str255(DosForm(path))), "ZIP");
  EXPECT_EQ(IoResult(), 0);
}

// A failure that the caller's writes left pending is taken as this file's failure.
TEST(IdentifyArchiveTest, PendingFailureGivesErrorAndIsCleared) {
  TempDir dir;
  std::string path = dir.Write("a.zip", "PK\x03\x04");
  SetIoError(101);
  EXPECT_EQ(IdentifyArchive(Str255(DosForm(path))), "Error");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(IdentifyArchive(Str255(DosForm(path))), "ZIP");
}

// A read that fails after a successful open leaves no bytes: nothing matches and nothing
// stays pending. Reading this process's memory at address 0 fails that way.
TEST(IdentifyArchiveTest, ReadFailureAfterOpenIsDropped) {
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  EXPECT_EQ(IdentifyArchive(Str255(DosForm("/proc/self/mem"))), "");
  EXPECT_EQ(IoResult(), 0);
}

// The real archives of tests/data/real, made by the DOS-era tools and later ones. Each is
// copied under a short name first, since some of their paths are deeper than a DOS path.
TEST(IdentifyArchiveTest, RealArchivesOfEveryFamily) {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::weakly_canonical(
      std::filesystem::path(TENVO_REAL_FILES_DIR) / "archives", ec);
  std::ifstream families(root / "families.tsv");
  ASSERT_TRUE(families) << "no families.tsv in " << root;
  TempDir dir;
  std::string line;
  std::getline(families, line);  // column names
  while (std::getline(families, line)) {
    std::istringstream fields(line);
    std::string path, family;
    std::getline(fields, path, '\t');
    std::getline(fields, family, '\t');
    std::string bytes = ReadFileBytes((root / path).string());
    // What the table says of each family: the -lh method tag marks LHA, and so do LArc's
    // -lz4-, -lz5- and -lzs- and PMarc's -pm0- to -pm2- (PMarc's self-extracting -pms- falls
    // through); of the self-extracting programs only the LHA 2.13S stub is a known one.
    std::string expected;
    if (family == "arc") expected = "ARC";
    if (family == "arj") expected = "ARJ";
    if (family == "rar") expected = "RAR";
    if (family == "zip") expected = "ZIP";
    if (family == "zoo") expected = "ZOO";
    if (family == "lha") {
      std::string method = bytes.substr(2, 5);
      bool tag = method.substr(0, 3) == "-lh" || method == "-lz4-" || method == "-lz5-" ||
                 method == "-lzs-" || method == "-pm0-" || method == "-pm1-" || method == "-pm2-";
      expected = tag ? "LHA" : bytes[0] == '\x1A' ? "ARC" : "";
    }
    if (path == "lhasa/test/archives/lha213/sfx.exe") expected = "LHA";
    EXPECT_EQ(Identify(dir, bytes), expected) << path;
  }
}

}  // namespace
}  // namespace tenvo::testing
