#include "archive/zip_directory.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/io_error.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// One member of a ZIP made here, with every field the reader looks at under the test's hand.
struct Member {
  std::string name;
  std::string data;
  std::uint16_t method = 8;
  std::uint16_t flags = 0;
  std::uint16_t made_by = 0x0014;   // DOS
  std::uint32_t external = 0x20;    // DOS archive bit
  std::int64_t recorded_size = -1;  // the uncompressed size the directory gives; -1: the data's
  bool bad_crc = false;
};

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string RawDeflate(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The archive's bytes, after `prefix` (a self-extractor's program, say), its offsets as the
// archive alone would give them.
std::string MakeZip(const std::vector<Member>& members, const std::string& prefix = "") {
  std::string body, directory;
  for (const Member& m : members) {
    std::string packed = m.method == 8 ? RawDeflate(m.data) : m.data;
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
    if (m.bad_crc) crc ^= 1;
    auto size = static_cast<std::uint32_t>(m.recorded_size >= 0 ? m.recorded_size : m.data.size());
    auto offset = static_cast<std::uint32_t>(body.size());
    Put32(body, 0x04034b50);
    Put16(body, 20), Put16(body, m.flags), Put16(body, m.method), Put16(body, 0), Put16(body, 0);
    Put32(body, crc), Put32(body, static_cast<std::uint32_t>(packed.size())), Put32(body, size);
    Put16(body, static_cast<unsigned>(m.name.size())), Put16(body, 0);
    body += m.name + packed;
    Put32(directory, 0x02014b50);
    Put16(directory, m.made_by), Put16(directory, 20), Put16(directory, m.flags);
    Put16(directory, m.method), Put16(directory, 0), Put16(directory, 0);
    Put32(directory, crc), Put32(directory, static_cast<std::uint32_t>(packed.size()));
    Put32(directory, size);
    Put16(directory, static_cast<unsigned>(m.name.size())), Put16(directory, 0);
    Put16(directory, 0), Put16(directory, 0), Put16(directory, 0);
    Put32(directory, m.external), Put32(directory, offset);
    directory += m.name;
  }
  std::string end;
  Put32(end, 0x06054b50);
  Put16(end, 0), Put16(end, 0);
  Put16(end, static_cast<unsigned>(members.size())),
      Put16(end, static_cast<unsigned>(members.size()));
  Put32(end, static_cast<std::uint32_t>(directory.size()));
  Put32(end, static_cast<std::uint32_t>(body.size()));
  Put16(end, 0);
  return prefix + body + directory + end;
}

struct Opened {
  TempDir dir;
  ByteFile file;
  explicit Opened(const std::string& bytes) {
    static int serial = 0;
    std::string path = dir.Write("a" + std::to_string(++serial) + ".zip", bytes);
    EXPECT_TRUE(file.OpenReadingResult(Str255(DosForm(path))));
  }
};

TEST(ZipDirectoryTest, FindsRootDescriptionsInAnyCaseAndReadsThem) {
  std::string text = "  Foo Tool 1.0\r\nDoes things.\r\n";
  Opened zip(MakeZip({{.name = "README.TXT", .data = "x"},
                      {.name = "SUB/FILE_ID.DIZ", .data = "not this one"},
                      {.name = "File_id.diz", .data = text},
                      {.name = "desc.SDI", .data = "stored", .method = 0}}));
  DescriptionMembers members;
  ASSERT_TRUE(ReadZipDirectory(zip.file, members));
  EXPECT_EQ(members.diz.count, 1);
  EXPECT_EQ(members.diz.stored_name.ToStd(), "File_id.diz");
  EXPECT_EQ(members.diz.size, static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(members.sdi.count, 1);
  std::string bytes;
  EXPECT_EQ(ReadZipMember(zip.file, members.diz, bytes), ZipMemberRead::kRead);
  EXPECT_EQ(bytes, text);
  EXPECT_EQ(ReadZipMember(zip.file, members.sdi, bytes), ZipMemberRead::kRead);
  EXPECT_EQ(bytes, "stored");
  EXPECT_FALSE(IoErrorPending());
}

TEST(ZipDirectoryTest, AnArchiveBehindAProgramIsReadAtItsOwnOffsets) {
  Opened zip(MakeZip({{.name = "FILE_ID.DIZ", .data = "behind a stub"}}, std::string(3000, 'M')));
  DescriptionMembers members;
  ASSERT_TRUE(ReadZipDirectory(zip.file, members));
  std::string bytes;
  EXPECT_EQ(ReadZipMember(zip.file, members.diz, bytes), ZipMemberRead::kRead);
  EXPECT_EQ(bytes, "behind a stub");
}

TEST(ZipDirectoryTest, NoDescriptionAndTwoOfOneNameAreCounted) {
  Opened none(MakeZip({{.name = "GAME.EXE", .data = "MZ"}, {.name = "FILE_ID.DIZ/", .data = ""}}));
  DescriptionMembers members;
  ASSERT_TRUE(ReadZipDirectory(none.file, members));
  EXPECT_EQ(members.diz.count, 0);
  EXPECT_EQ(members.sdi.count, 0);
  Opened two(MakeZip({{.name = "FILE_ID.DIZ", .data = "a"}, {.name = "file_id.diz", .data = "b"}}));
  ASSERT_TRUE(ReadZipDirectory(two.file, members));
  EXPECT_EQ(members.diz.count, 2);
  EXPECT_EQ(members.diz.stored_name.ToStd(), "FILE_ID.DIZ");
}

// What this reader leaves to the extractor, and what it finds damaged.
TEST(ZipDirectoryTest, MembersNotReadHereOrNotMatchingTheirDirectory) {
  struct Case {
    const char* what;
    Member member;
    ZipMemberRead expected;
  };
  const std::string big(kLargestMemberInProcess + 1, 'x');
  const std::vector<Case> cases = {
      {"shrunk", {.name = "FILE_ID.DIZ", .data = "abc", .method = 1}, ZipMemberRead::kNotHere},
      {"encrypted", {.name = "FILE_ID.DIZ", .data = "abc", .flags = 1}, ZipMemberRead::kNotHere},
      {"link",
       {.name = "FILE_ID.DIZ",
        .data = "/etc/passwd",
        .made_by = 0x0314,
        .external = 0120777u << 16},
       ZipMemberRead::kNotHere},
      {"folder", {.name = "FILE_ID.DIZ", .data = "", .external = 0x10}, ZipMemberRead::kNotHere},
      {"larger than the bound", {.name = "FILE_ID.DIZ", .data = big}, ZipMemberRead::kNotHere},
      {"bad CRC", {.name = "FILE_ID.DIZ", .data = "abc", .bad_crc = true}, ZipMemberRead::kDamaged},
      // A bomb: a tiny recorded size, megabytes of data. Inflating stops past the size.
      {"unpacks to more",
       {.name = "FILE_ID.DIZ", .data = std::string(8 << 20, '\r'), .recorded_size = 100},
       ZipMemberRead::kDamaged},
      {"sizes left to a ZIP64 field",
       {.name = "FILE_ID.DIZ", .data = "abc", .recorded_size = 0xFFFFFFFF},
       ZipMemberRead::kNotHere},
      {"unpacks to less",
       {.name = "FILE_ID.DIZ", .data = "abc", .recorded_size = 4},
       ZipMemberRead::kDamaged},
  };
  for (const Case& c : cases) {
    Opened zip(MakeZip({c.member}));
    DescriptionMembers members;
    ASSERT_TRUE(ReadZipDirectory(zip.file, members)) << c.what;
    std::string bytes;
    EXPECT_EQ(ReadZipMember(zip.file, members.diz, bytes), c.expected) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
    EXPECT_FALSE(IoErrorPending()) << c.what;
  }
}

// A bomb whose data begins with the listed bytes, its CRC-32 theirs, and goes on: one byte
// past the listed size is enough to see it, and no more than that is ever unpacked, however
// much follows.
TEST(ZipDirectoryTest, MemberThatUnpacksPastItsSizeIsUnpackedOneByteFurther) {
  const std::string listed = "  Foo Tool 1.0\r\n" + std::string(200, '-') + "\r\n";
  for (std::size_t more : {std::size_t{1}, std::size_t{8} << 20}) {
    Member bomb{.name = "FILE_ID.DIZ",
                .data = listed + std::string(more, '\r'),
                .recorded_size = static_cast<std::int64_t>(listed.size())};
    std::string zip_bytes = MakeZip({bomb});
    // The CRC-32 the directory gives is the listed bytes' own.
    auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(listed.data()), static_cast<uInt>(listed.size())));
    for (std::size_t at : {std::size_t{14}, zip_bytes.size() - 22 - 46 - 11 + 16}) {
      for (int i = 0; i < 4; ++i) zip_bytes[at + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    Opened zip(zip_bytes);
    DescriptionMembers members;
    ASSERT_TRUE(ReadZipDirectory(zip.file, members)) << more;
    ASSERT_EQ(members.diz.crc32, crc) << more;
    std::string bytes;
    EXPECT_EQ(ReadZipMember(zip.file, members.diz, bytes), ZipMemberRead::kDamaged) << more;
    EXPECT_TRUE(bytes.empty()) << more;
    // What the output ever held: the listed size and one byte.
    EXPECT_LE(bytes.capacity(), listed.size() + 1) << more;
  }
}

TEST(ZipDirectoryTest, DirectoriesThatCannotBeReadWhole) {
  std::string good =
      MakeZip({{.name = "A.TXT", .data = "a"}, {.name = "FILE_ID.DIZ", .data = "d"}});
  std::string more_entries = good;
  more_entries[good.size() - 12] = 3;  // the end record counts three entries
  more_entries[good.size() - 14] = 3;
  std::string outside = good;
  outside[good.size() - 9] = 0x7F;  // the directory's size reaches before the file's start
  std::string second_disk = good;
  second_disk[good.size() - 18] = 1;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"PK and nothing more", "PK\x03\x04 not an archive"},
      {"cut before the end record", good.substr(0, good.size() - 5)},
      {"cut inside the directory", good.substr(0, 60) + good.substr(good.size() - 22)},
      {"more entries than the directory holds", more_entries},
      {"a directory outside the file", outside},
      {"a second disk", second_disk},
  };
  for (const auto& [what, bytes] : cases) {
    Opened zip(bytes);
    DescriptionMembers members;
    EXPECT_FALSE(ReadZipDirectory(zip.file, members)) << what;
    EXPECT_FALSE(IoErrorPending()) << what;
  }
}

}  // namespace
}  // namespace tenvo::testing
