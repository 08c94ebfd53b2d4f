// The order in which the directory search returns the files of a directory, and the names it
// warns of because the listing would show two of them alike: the same on every host.
#ifndef TENVO_DOS_NAME_ORDER_H_
#define TENVO_DOS_NAME_ORDER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvo {

// One name a search found.
struct SearchName {
  std::string shown;        // in the listing's code page, letter case kept
  std::string host;         // the host's own spelling, as bytes (UTF-8 on Windows)
  std::string host_listed;  // what ListNames=host writes for it, before blanks become "_"
  std::string spelled;      // the host's spelling as messages to the sysop give it
};

// Sorts the names by what the listing shows (a-z upper-cased, control bytes, DEL and blanks
// as "_"), and names of one such key by their host bytes; calls LOOK_ALIKE(i, j) for every
// two neighbours of one key (indices into NAMES, i before j). Returns the order in which the
// search returns them: that one, or for SearchOrder::kDirectory the host's.
std::vector<std::size_t> OrderNames(
    const std::vector<SearchName>& names,
    const std::function<void(std::size_t, std::size_t)>& look_alike);

// Why NAME is a look-alike of OTHER, for the warning about NAME: what makes the two one entry
// in the listing, and whether ListNames=host keeps them apart. OTHER is named with its control
// bytes as "_".
std::string LookAlikeReason(const SearchName& name, const SearchName& other);

}  // namespace tenvo

#endif  // TENVO_DOS_NAME_ORDER_H_
