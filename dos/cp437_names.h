// Host names in the listing's code page. Linux names are UTF-8 in practice, whatever the
// locale; the listing and the importers that read it speak CP437.
#ifndef TENVO_DOS_CP437_NAMES_H_
#define TENVO_DOS_CP437_NAMES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tenvo {

// Each valid UTF-8 sequence of the name becomes its character's CP437 byte, or "_" where
// CP437 has no such character; the C1 controls (U+0080 to U+009F) become "_" too, so they
// never reach a terminal. ASCII and bytes that are not valid UTF-8 are kept as they are.
// One character gives one byte, so widths count characters.
std::string HostNameToCp437(std::string_view host_name);

// A host name as a listing that keeps the host's spelling writes it: valid UTF-8 stays UTF-8,
// but for the C1 controls, which become "_" as the C0 ones do later; bytes that are not valid
// UTF-8 are kept. CharacterCount gives its width: a valid sequence is one character, so is
// every other byte.
std::string HostNameForListing(std::string_view host_name);
std::size_t CharacterCount(std::string_view text);

// A CP437 byte as UTF-8, the character DOS shows for it (0xC4 is U+2500), into OUT (room for 3
// bytes); tab, LF and CR stay as they are, and every other control byte is its glyph. Returns
// the number of bytes written.
std::size_t Cp437CharToUtf8(unsigned char byte, char* out);

}  // namespace tenvo

#endif  // TENVO_DOS_CP437_NAMES_H_
