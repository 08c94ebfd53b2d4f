// The order in which the directory search returns the files of a directory, and the names it
// warns of because the listing would show two of them alike: the same on every host.
#ifndef TENVO_DOS_NAME_ORDER_H_
#define TENVO_DOS_NAME_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tenvo {

// One name a search found, as the warning about two look-alikes needs it.
struct SearchName {
  std::string shown;        // in the listing's code page, letter case kept
  std::string host;         // the host's own spelling, as bytes (UTF-8 on Windows)
  std::string host_listed;  // what ListNames=host writes for it, before blanks become "_"
  std::string spelled;      // the host's spelling as messages to the sysop give it
};

// Orders COUNT names by what the listing shows (a-z upper-cased, control bytes, DEL and
// blanks as "_"), SHOWN(i) giving a name in the listing's code page, and names of one such key
// by their host bytes, HOST(i). Calls LOOK_ALIKE(i, j) for every two neighbours of one key, i
// before j. Returns the order in which the search returns them: that one, or for
// SearchOrder::kDirectory the host's (0, 1, 2, ...). What it keeps meanwhile is the keys, in
// one buffer, and an index per name.
std::vector<std::uint32_t> OrderNames(
    std::size_t count, const std::function<std::string(std::size_t)>& shown,
    const std::function<std::string(std::size_t)>& host,
    const std::function<void(std::size_t, std::size_t)>& look_alike);

// Why NAME is a look-alike of OTHER, for the warning about NAME: what makes the two one entry
// in the listing, and whether ListNames=host keeps them apart. OTHER is named with its control
// bytes as "_".
std::string LookAlikeReason(const SearchName& name, const SearchName& other);

}  // namespace tenvo

#endif  // TENVO_DOS_NAME_ORDER_H_
