#include "runtime/console.h"

#include <string>

#include "runtime/text_file.h"

namespace tenvo {

void WriteSeparatorLine() {
  static const std::string line(79, '\xC4');
  TextFile::Console().WriteLn(line);
}

}  // namespace tenvo
