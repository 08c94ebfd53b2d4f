// The configuration file beside the program: where it is, and reading it line by line. Each
// line's key goes to the part of the program that owns it (the extractor table and its time
// limit, the listing's style), so none of those parts needs to know of the others.
#ifndef TENVO_CONFIG_CONFIG_FILE_H_
#define TENVO_CONFIG_CONFIG_FILE_H_

#include "base/short_string.h"

namespace tenvo {

// The program's own directory and base name with ".cfg": the running executable's path,
// made absolute and split; the program's own extension is dropped.
Str255 ConfigFilePath();
// The same path in the letters of the program's own path, to show it: a file not yet there
// is named as the sysop would create it.
Str255 ConfigFilePathAsSpelled();
// Sets every setting to its built-in default, then applies the configuration file of that
// name when it exists. A file that exists but cannot be opened or read, or that names a
// value a setting does not take, ends the run with exit code 7; so does a missing one that
// must exist (one the sysop named).
void LoadConfigurationFrom(const Str255& config_path, bool must_exist = false);
// The same for the file beside the program.
void LoadConfiguration();

}  // namespace tenvo

#endif  // TENVO_CONFIG_CONFIG_FILE_H_
