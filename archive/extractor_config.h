// The pieces of the extractor table's loading that the tests reach on their own: where the
// configuration file is, and loading from a named file.
#ifndef TENVO_ARCHIVE_EXTRACTOR_CONFIG_H_
#define TENVO_ARCHIVE_EXTRACTOR_CONFIG_H_

#include "run/short_string.h"

namespace tenvo {

// The program's own directory and base name with ".cfg": the running executable's path,
// made absolute and split; the program's own extension is dropped.
Str255 ConfigFilePath();
// Sets every family to its built-in default and the listing to its classic style, then
// applies the configuration file of that name when it exists. A file that exists but cannot
// be opened or read ends the run with exit code 7.
void LoadExtractorTableFrom(const Str255& config_path);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_EXTRACTOR_CONFIG_H_
