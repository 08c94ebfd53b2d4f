#include "app/listing_guard.h"

#include <cstddef>
#include <string>
#include <vector>

#include "archive/archive_identification.h"
#include "base/io_error.h"
#include "base/stop.h"
#include "base/sysop_report.h"
#include "image/image_chain.h"
#include "runtime/byte_file.h"
#include "runtime/shown_text.h"

namespace tenvo {
namespace {

// Whether the file holds a NUL byte anywhere, and whether its first bytes hold a control
// byte that no text line has (tabs, line ends and the DOS end-of-text mark excepted).
struct Contents {
  bool readable = false;
  bool nul = false;
  bool control_at_start = false;
};

constexpr std::size_t kStartBytes = 64;

Contents ReadContents(const Str255& name) {
  Contents contents;
  ByteFile file;
  if (!file.OpenReadingResult(name)) return contents;
  contents.readable = true;
  std::vector<char> block(64 * 1024);
  std::size_t offset = 0;
  for (;;) {
    std::size_t got = file.Read(block.data(), block.size());
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      auto byte = static_cast<unsigned char>(block[i]);
      if (byte == 0) contents.nul = true;
      if (offset + i < kStartBytes && byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n' &&
          byte != 0x1A) {
        contents.control_at_start = true;
      }
    }
    offset += got;
    if (contents.nul) break;
  }
  file.Close();
  IoResult();  // a failed read decides nothing: appending reports it, if it persists
  return contents;
}

std::vector<FileIdentity>& ListingIdentities() {
  static std::vector<FileIdentity> identities;
  return identities;
}

}  // namespace

void RefuseListingThatIsNotText(const Str255& name) {
  Contents contents = ReadContents(name);
  if (!contents.readable) return;  // opening it to extend it reports why
  bool refused = contents.nul;
  // A listing's first bytes are a header or a file name, and a name can spell a signature
  // ("PKZ204G.EXE", "HACKER.ZIP"): identification counts only for a file that is not text
  // there. Every archive and image header holds such a byte.
  if (!refused && contents.control_at_start) {
    ArchiveKind kind = IdentifyArchive(name);
    refused = (!kind.Empty() && !(kind == "Error")) || !DescribeImage(name).type_text.Empty();
  }
  if (refused) {
    // Named as the sysop's channel names files: by host path, links resolved.
    std::string host = HostPathForMessage(name);
    StopWithReason(kExitIoCheck,
                   ShownText(Str255(host + ": not a listing (not text), left as it was")));
  }
}

void NoteListingIdentity(const Str255& name) {
  FileIdentity identity = IdentifyFile(name);
  if (identity.known) ListingIdentities().push_back(identity);
}

void NoteListingFile(const FileIdentity& identity) {
  if (identity.known) ListingIdentities().push_back(identity);
}

void StopListingBusy(const Str255& name, bool in_use, int waited_seconds) {
  std::string waited =
      std::to_string(waited_seconds) + (waited_seconds == 1 ? " second" : " seconds");
  NoteHostFailure(HostPathForMessage(name),
                  std::string(in_use ? "listing in use by another program"
                                     : "listing busy: another run is writing it") +
                      " (waited " + waited + "); left as it was");
  Stop(kExitIoCheck);
}

bool IsTheListing(const Str255& found_name) {
  if (ListingIdentities().empty()) return false;
  FileIdentity identity = IdentifyFile(found_name);
  for (const FileIdentity& listing : ListingIdentities()) {
    if (identity == listing) return true;
  }
  return false;
}

}  // namespace tenvo
