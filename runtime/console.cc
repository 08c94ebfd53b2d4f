#include "runtime/console.h"

#include <string>

#include "dos/dos_services.h"
#include "runtime/text_file.h"

namespace tenvo {

void WriteSeparatorLine() {
  static const std::string dos_line(79, '\xC4');
  static const std::string box_line = [] {
    std::string line;
    for (int i = 0; i < 79; ++i) line += "\xE2\x94\x80";  // U+2500
    return line;
  }();
  TextFile::Console().WriteLn(ConsoleIsUtf8() ? box_line : dos_line);
}

}  // namespace tenvo
