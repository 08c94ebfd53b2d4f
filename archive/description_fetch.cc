#include "archive/description_fetch.h"

#include "archive/description_members.h"
#include "archive/extractor_run.h"
#include "archive/extractor_table.h"
#include "archive/zip_directory.h"
#include "base/io_error.h"
#include "base/sysop_report.h"
#include "dos/dos_services.h"
#include "runtime/byte_file.h"

namespace tenvo {
namespace {

// Today's two tries: FILE_ID.DIZ, and only when that brings nothing DESC.SDI.
void FetchByExtractor(const Str255& path, const Str255& command, bool diz_free, bool sdi_free,
                      FetchedDescription& fetched) {
  Extraction got = diz_free ? RunExtractor(path, kFileIdDiz, command) : Extraction::kAbsent;
  if (got == Extraction::kPresent) {
    fetched.file = kFileIdDiz;
  } else if (got == Extraction::kAbsent) {
    // An extractor stopped at its time limit ends the tries for this file. The first run
    // may have left anything under either name (a folder, an unreadable file): it goes
    // before the second.
    EmptyScratchFolder();
    RemoveScratchEntries(kFileIdDiz);
    sdi_free = RemoveScratchEntries(kDescSdi);
    if (sdi_free && RunExtractor(path, kDescSdi, command) == Extraction::kPresent) {
      fetched.file = kDescSdi;
    }
  }
}

void WarnDamagedMember(const Str255& path, const DescriptionMember& member) {
  Warn(HostPathForMessage(path),
       member.stored_name.ToStd() + " does not match the archive's directory; extracted instead");
}

// The tries the ZIP's directory calls for: only a member it lists is asked for, a stored or
// deflated one read here, any other (or one whose data does not match) extracted.
void FetchListedZip(const Str255& path, const Str255& command, const DescriptionMembers& members,
                    bool diz_free, bool sdi_free, FetchedDescription& fetched) {
  struct Try {
    const char* name;
    const DescriptionMember& member;
    bool free;
  };
  const Try tries[] = {{kFileIdDiz, members.diz, diz_free}, {kDescSdi, members.sdi, sdi_free}};
  bool extracted_before = false;
  for (const Try& t : tries) {
    if (t.member.count == 0) continue;
    // A scratch name that stays taken gives no description, read here or extracted: as
    // ever, what holds the name could be taken for what the archive holds.
    if (!t.free && !extracted_before) continue;
    if (ZipMemberReadable(t.member)) {
      ByteFile file;
      if (file.OpenReadingResult(path)) {
        ZipMemberRead read = ReadZipMember(file, t.member, fetched.bytes);
        file.Close();
        IoResult();
        if (read == ZipMemberRead::kRead) {
          fetched.in_memory = true;
          return;
        }
        WarnDamagedMember(path, t.member);
      }
    }
    bool free = t.free;
    if (extracted_before) {
      // What the earlier run left, under either name or any other, goes before this one.
      EmptyScratchFolder();
      RemoveScratchEntries(kFileIdDiz);
      free = RemoveScratchEntries(t.name);
    }
    if (!free) continue;
    Extraction got = RunExtractor(path, t.name, command);
    extracted_before = true;
    if (got == Extraction::kPresent) {
      fetched.file = t.name;
      return;
    }
    if (got == Extraction::kStopped) return;
  }
}

}  // namespace

void FetchDescription(const Str255& path, const ArchiveKind& kind, const Str255& command,
                      bool diz_free, bool sdi_free, FetchedDescription& fetched) {
  fetched = FetchedDescription();
  if (ReadsArchivesInProcess() && kind == "ZIP") {
    DescriptionMembers members;
    bool listed = false;
    {
      ByteFile file;
      if (file.OpenReadingResult(path)) {
        listed = ReadZipDirectory(file, members);
        file.Close();
        IoResult();
      }
    }
    // Two members of one name in different case are left to the extractor, which decides
    // which of them is the description as it always did.
    if (listed && members.diz.count <= 1 && members.sdi.count <= 1) {
      FetchListedZip(path, command, members, diz_free, sdi_free, fetched);
      return;
    }
  }
  FetchByExtractor(path, command, diz_free, sdi_free, fetched);
}

}  // namespace tenvo
