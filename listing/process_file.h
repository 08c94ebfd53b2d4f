// Per-file processing: one listing entry and its console report for one found file.
#ifndef TENVO_LISTING_PROCESS_FILE_H_
#define TENVO_LISTING_PROCESS_FILE_H_

#include "archive/description_fetch.h"
#include "base/short_string.h"
#include "dos/dos_services.h"
#include "runtime/text_file.h"

namespace tenvo {

// Describes the file by an extracted description, an image line or "No description
// available.", in that order of preference.
void ProcessFile(const Str255& full_name, TextFile& listing, const FileEntry& entry);
// A found file whose full path (directory and name) is longer than a path holds: it is listed
// without a description, and nothing is opened, since a cut path would name another file.
void ListWithoutPath(const Str255& directory, TextFile& listing, const FileEntry& entry);

}  // namespace tenvo

#endif  // TENVO_LISTING_PROCESS_FILE_H_
