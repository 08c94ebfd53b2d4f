// Host names in the listing's code page. Linux names are UTF-8 in practice, whatever the
// locale; the listing and the importers that read it speak CP437.
#ifndef TENVO_DOS_CP437_NAMES_H_
#define TENVO_DOS_CP437_NAMES_H_

#include <string>
#include <string_view>

namespace tenvo {

// Each valid UTF-8 sequence of the name becomes its character's CP437 byte, or "_" where
// CP437 has no such character; the C1 controls (U+0080 to U+009F) become "_" too, so they
// never reach a terminal. ASCII and bytes that are not valid UTF-8 are kept as they are.
// One character gives one byte, so widths count characters.
std::string HostNameToCp437(std::string_view host_name);

}  // namespace tenvo

#endif  // TENVO_DOS_CP437_NAMES_H_
