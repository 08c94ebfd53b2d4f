// What a child program writes to standard error reaches the sysop's terminal only through
// this filter: archive paths and member names in an extractor's messages are an uploader's
// text, and a control byte among them could move the cursor, rewrite a line or ring the bell.
#include <string>
#include <string_view>

#include "dos/dos_internal.h"

namespace tenvo {

std::string FilterChildError(std::string_view chunk, bool& held_cr, bool at_end) {
  std::string out;
  out.reserve(chunk.size() + 1);
  for (char c : chunk) {
    if (held_cr) {
      // A CR is a line end only just before an LF; anywhere else it would send the cursor
      // back over what the line said.
      out += c == '\n' ? '\r' : '_';
      held_cr = false;
    }
    auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      held_cr = true;
    } else if ((byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F) {
      out += '_';
    } else {
      out += c;
    }
  }
  if (at_end && held_cr) {
    out += '_';
    held_cr = false;
  }
  return out;
}

}  // namespace tenvo
