#include "archive/description_fetch.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/description_members.h"
#include "archive/extractor_run.h"
#include "archive/extractor_table.h"
#include "archive/member_directories.h"
#include "archive/member_read.h"
#include "archive/scratch_room.h"
#include "archive/zip_directory.h"
#include "base/io_error.h"
#include "base/sysop_report.h"
#include "dos/dos_services.h"
#include "runtime/byte_file.h"

namespace tenvo {
namespace {

// Without the archive's directory the members' sizes are not known: an extraction that brought
// nothing, or an empty file, is the host's fault only when the scratch folder is full by then.
Extraction RunAndCheckRoom(const Str255& path, const char* name, const Str255& command) {
  Extraction got = RunExtractor(path, name, command);
  if (got == Extraction::kAbsent || (got == Extraction::kPresent && ScratchFileSize(name) == 0)) {
    StopIfShortOfRoom(path, name, -1);
  }
  return got;
}

// Today's two tries: FILE_ID.DIZ, and only when that brings nothing DESC.SDI. False when an
// extractor stopped at its time limit, which ends the tries for this file.
bool FetchByExtractor(const Str255& path, const Str255& command, bool diz_free, bool sdi_free,
                      FetchedDescription& fetched) {
  Extraction got = diz_free ? RunAndCheckRoom(path, kFileIdDiz, command) : Extraction::kAbsent;
  if (got == Extraction::kPresent) {
    fetched.file = kFileIdDiz;
  } else if (got == Extraction::kAbsent) {
    // The first run may have left anything under either name (a folder, an unreadable
    // file): it goes before the second.
    sdi_free = ClearAfterExtraction(kDescSdi);
    got = sdi_free ? RunAndCheckRoom(path, kDescSdi, command) : Extraction::kAbsent;
    if (got == Extraction::kPresent) fetched.file = kDescSdi;
  }
  return got != Extraction::kStopped;
}

// An archive whose directory cannot be read: its family's "?" line (or its command where
// there is none), then its further extractors in their order, each asked for both names as
// they are, until one gives a file.
void FetchUnread(const Str255& path, ArchiveFamily family, const Str255& first, bool diz_free,
                 bool sdi_free, FetchedDescription& fetched) {
  bool go_on = FetchByExtractor(path, first, diz_free, sdi_free, fetched);
  for (int index = 0; go_on && fetched.file == nullptr && index < FurtherExtractorCount(family);
       ++index) {
    // What the runs before left, under either name or any other, goes before these.
    diz_free = ClearAfterExtraction(kFileIdDiz);
    sdi_free = ClearAfterExtraction(kDescSdi);
    if (!diz_free && !sdi_free) return;
    go_on = FetchByExtractor(path, FurtherExtractor(family, index), diz_free, sdi_free, fetched);
  }
}

// After an extraction of a plain member whose directory entry is known: when it did not come
// whole, the scratch folder's room decides whether that was the archive's fault.
void CheckRoomAfter(const Str255& path, const DescriptionMember& member, const char* name,
                    Extraction got) {
  if (got == Extraction::kStopped || !member.plain_file) return;
  std::int64_t came = got == Extraction::kPresent ? ScratchFileSize(name) : -1;
  if (came < 0) came = 0;
  if (got == Extraction::kPresent && (!member.size_known || came >= member.size)) return;
  StopIfShortOfRoom(path, member.stored_name, member.size_known ? member.size - came : -1);
}

void WarnDamagedMember(const Str255& path, const DescriptionMember& member) {
  Warn(HostPathForMessage(path),
       member.stored_name.ToStd() + " does not match the archive's directory; extracted instead");
}

// A ZIP's stored or deflated member, or an LHA, ARJ, ARC, PAK or ZOO member of a method our
// decoders know, read straight from the archive; true when it was. One whose data does not match
// the directory is warned of and left to the extractors, as is any other.
bool ReadInProcess(const Str255& path, const ArchiveKind& kind, const DescriptionMember& member,
                   FetchedDescription& fetched) {
  bool zip = kind == "ZIP";
  ArchiveFamily family = ArchiveFamily::kZip;
  if (zip ? !ZipMemberReadable(member) : !FamilyOfKind(kind, family)) return false;
  if (!zip && family != ArchiveFamily::kLha && family != ArchiveFamily::kArj &&
      family != ArchiveFamily::kZoo && family != ArchiveFamily::kArc &&
      family != ArchiveFamily::kPak) {
    return false;
  }
  ByteFile file;
  if (!file.OpenReadingResult(path)) return false;
  bool read = false, damaged = false;
  if (zip) {
    ZipMemberRead got = ReadZipMember(file, member, fetched.bytes);
    read = got == ZipMemberRead::kRead;
    damaged = !read;
  } else {
    MemberRead got = ReadDecodedMember(family, file, member, fetched.bytes);
    read = got == MemberRead::kRead;
    damaged = got == MemberRead::kDamaged;
  }
  file.Close();
  IoResult();
  if (damaged) WarnDamagedMember(path, member);
  fetched.in_memory = read;
  return read;
}

// What the extractor left under the scratch name against what the directory says of the
// member: its size, and its CRC-32 where the family stores one. An extractor that writes an
// empty or cut file and reports success gives no description.
bool ExtractionMatches(const Str255& path, const char* scratch, const DescriptionMember& member) {
  if (!member.size_known) return true;  // nothing to check it against
  ByteFile file;
  if (!file.OpenReadingResult(scratch)) return false;
  std::int64_t size = file.Size();
  bool matches = IoResult() == 0 && size == member.size;
  if (matches && member.has_crc32) {
    static unsigned char chunk[64 * 1024];
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::int64_t at = 0; at < size;) {
      std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof chunk, size - at));
      std::size_t got = file.Read(chunk, want);
      if (IoResult() != 0 || got == 0) break;
      crc = crc32(crc, chunk, static_cast<uInt>(got));
      at += static_cast<std::int64_t>(got);
    }
    matches = crc == member.crc32;
  }
  file.Close();
  IoResult();
  if (!matches) {
    Warn(HostPathForMessage(path),
         member.stored_name.ToStd() + " as extracted does not match the archive's directory (" +
             std::to_string(size) + " bytes, " + std::to_string(member.size) +
             " listed); no description from it");
  }
  return matches;
}

// The tries the archive's own directory calls for: only a member it lists is asked for, under
// its stored spelling; a ZIP's stored or deflated member, and an ARC, PAK or ZOO member of a
// method the program decodes, is read here, any other (or one whose data does not match)
// extracted, and what the extractor leaves is checked against the directory.
void FetchListed(const Str255& path, const ArchiveKind& kind, const Str255& command,
                 const DescriptionMembers& members, bool diz_free, bool sdi_free,
                 FetchedDescription& fetched) {
  struct Try {
    const char* name;
    const DescriptionMember& member;
    bool free;
  };
  const Try tries[] = {{kFileIdDiz, members.diz, diz_free}, {kDescSdi, members.sdi, sdi_free}};
  bool extracted_before = false;
  for (const Try& t : tries) {
    if (t.member.count == 0) continue;
    // A folder, a link or a device of the name never leaves a file of that name at the top
    // (a file of the name as well would be a second member, and such archives never get
    // here), so its run can decide nothing but whether a later try happens: only FILE_ID.DIZ
    // with a DESC.SDI file listed after it still goes to the extractor, whose run, should it
    // leave too much, ends the tries as it always did.
    bool decides = &t.member == &members.diz && members.sdi.count > 0 && members.sdi.plain_file;
    if (!t.member.plain_file && !decides) continue;
    // A scratch name that stays taken gives no description, read here or extracted: as
    // ever, what holds the name could be taken for what the archive holds.
    if (!t.free && !extracted_before) continue;
    if (ReadInProcess(path, kind, t.member, fetched)) return;
    // The family's command, then its further extractors: only for a plain file, whose
    // extraction can be checked against the directory, and not for an encrypted one, which
    // no extractor can unpack without the password. A folder, a link or a device still goes
    // to the family's command, as it always did: what that leaves is never a file of the
    // name, and an extraction that leaves too much ends the tries for the archive.
    ArchiveFamily family = ArchiveFamily::kZip;
    bool more = t.member.plain_file && !t.member.encrypted && FamilyOfKind(kind, family);
    int further = more ? FurtherExtractorCount(family) : 0;
    // A RAR member compressed by RAR 1.5 or 2.0 (version below 29), or one after the first of
    // a solid archive, is what the fast first extractor of RAR often cannot unpack: the
    // further ones come first for it, and the family's command last. A stored member (its
    // packed size its size) any of them unpacks.
    bool compressed = t.member.packed != t.member.size;
    bool further_first =
        kind == "RAR" && further > 0 && ((compressed && t.member.method < 29) || t.member.solid);
    for (int step = 0; step <= further; ++step) {
      int index = further_first ? (step < further ? step : -1) : step - 1;
      const Str255& extractor = index < 0 ? command : FurtherExtractor(family, index);
      bool free = t.free;
      if (extracted_before) {
        // What the earlier run left, under either name or any other, goes before this one.
        free = ClearAfterExtraction(t.name);
      }
      if (!free) break;
      if (t.member.plain_file && t.member.size_known) {
        StopUnlessRoomToExtract(path, t.member.stored_name, t.member.size);
      }
      Extraction got = RunExtractorFor(path, t.member.stored_name, t.name, extractor);
      extracted_before = true;
      CheckRoomAfter(path, t.member, t.name, got);
      if (got == Extraction::kPresent) {
        if (!t.member.plain_file || ExtractionMatches(path, t.name, t.member)) {
          fetched.file = t.name;
          return;
        }
      }
      // An extractor stopped at a limit ends the tries for this archive.
      if (got == Extraction::kStopped) return;
    }
  }
}

}  // namespace

bool ClearAfterExtraction(const char* name) {
  EmptyScratchFolder();
  // What the folder's emptying could not take (or, without a folder, the names themselves).
  bool diz_free = RemoveScratchEntries(kFileIdDiz);
  bool sdi_free = RemoveScratchEntries(kDescSdi);
  return std::string_view(name) == kFileIdDiz ? diz_free : sdi_free;
}

void FetchDescription(const Str255& path, const ArchiveKind& kind, const Str255& command,
                      bool diz_free, bool sdi_free, FetchedDescription& fetched) {
  fetched = FetchedDescription();
  if (ReadsArchivesInProcess()) {
    DescriptionMembers members;
    bool listed = false;
    ArchiveKind read_as = kind;
    {
      ByteFile file;
      if (file.OpenReadingResult(path)) {
        listed = ReadMemberDirectory(kind, file, members, &read_as);
        file.Close();
        IoResult();
      }
    }
    // Two members of one name in different case are left to the extractor, which decides
    // which of them is the description as it always did.
    if (listed && members.diz.count <= 1 && members.sdi.count <= 1) {
      // A file taken for ARC whose directory is LHarc's goes to the LHA extractors, which
      // read it, unless the configuration turned LHA off; the ARC ones cannot.
      ArchiveFamily read_family = ArchiveFamily::kLha;
      bool as_read = !(read_as == kind) && FamilyOfKind(read_as, read_family) &&
                     !ExtractorCommand(read_family).Empty();
      FetchListed(path, as_read ? read_as : kind, as_read ? ExtractorCommand(read_family) : command,
                  members, diz_free, sdi_free, fetched);
      return;
    }
  }
  // Asked for the names as they are, not as the archive spells them: the family's command
  // for such archives, where the configuration gives one, and with in-process reading, when
  // it gives nothing, the further extractors a directory read would have had.
  ArchiveFamily family = ArchiveFamily::kZip;
  bool known = FamilyOfKind(kind, family);
  const Str255& first =
      known && !UnlistedExtractor(family).Empty() ? UnlistedExtractor(family) : command;
  if (known && ReadsArchivesInProcess()) {
    FetchUnread(path, family, first, diz_free, sdi_free, fetched);
    return;
  }
  FetchByExtractor(path, first, diz_free, sdi_free, fetched);
}

}  // namespace tenvo
