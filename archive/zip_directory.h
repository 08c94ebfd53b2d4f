// The central directory of a ZIP archive, and its stored and deflated members, read in process.
#ifndef TENVO_ARCHIVE_ZIP_DIRECTORY_H_
#define TENVO_ARCHIVE_ZIP_DIRECTORY_H_

#include <cstddef>
#include <string>

#include "archive/description_members.h"
#include "runtime/byte_file.h"

namespace tenvo {

// The largest member read in process. Real descriptions are a few KiB and the listing takes at
// most 64 KiB of one; a larger member goes to the extractor, so no upload can make the program
// hold more than this.
constexpr std::size_t kLargestMemberInProcess = 256 * 1024;

// Reads the central directory of the open file and finds the root members named FILE_ID.DIZ and
// DESC.SDI in any case. False when the directory cannot be read whole and consistent: no end
// record, a directory outside the file, a multi-disk or ZIP64 archive, an entry cut short or
// more entries than the end record counts. Leaves no I/O error pending.
bool ReadZipDirectory(ByteFile& file, DescriptionMembers& members);

// How reading one member in process ended.
enum class ZipMemberRead {
  kRead,     // the bytes are the member's, their size and CRC-32 as the directory says
  kNotHere,  // a method, a flag or a size this reader leaves to the extractor
  kDamaged,  // the member's data does not match the directory
};

// True when ReadZipMember will try the member (stored or deflated, not encrypted, a plain file
// no larger than kLargestMemberInProcess).
bool ZipMemberReadable(const DescriptionMember& member);
// Reads a member that ReadZipDirectory found, straight from the archive. Inflating stops once
// the size the directory gives is passed, so a member that unpacks to more costs no more than
// that. Leaves no I/O error pending.
ZipMemberRead ReadZipMember(ByteFile& file, const DescriptionMember& member, std::string& bytes);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_ZIP_DIRECTORY_H_
