// What --help and --version print: how to run the program, its options and the
// configuration file it reads; its version and the host it was built for.
#ifndef TENVO_APP_OPTION_TEXTS_H_
#define TENVO_APP_OPTION_TEXTS_H_

#include <string_view>

namespace tenvo {

// CONFIG_PATH is the host path of the configuration file the run would read.
void WriteHelp(std::string_view config_path);
void WriteVersion();

}  // namespace tenvo

#endif  // TENVO_APP_OPTION_TEXTS_H_
