#include "dos/name_order.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "dos/ascii_case.h"
#include "dos/dos_services.h"

namespace tenvo {
namespace {

SearchOrder order_setting = SearchOrder::kName;

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// A name as the listing shows one: control bytes, DEL and blanks as "_".
std::string Listed(std::string_view text) {
  std::string listed(text);
  for (char& c : listed) {
    if (IsControl(static_cast<unsigned char>(c)) || c == ' ') c = '_';
  }
  return listed;
}

std::string WithoutControls(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (IsControl(static_cast<unsigned char>(c))) c = '_';
  }
  return shown;
}

bool BytesLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

void SetSearchOrder(SearchOrder order) {
  order_setting = order;
}

std::vector<std::uint32_t> OrderNames(
    std::size_t count, const std::function<std::string(std::size_t)>& shown,
    const std::function<std::string(std::size_t)>& host,
    const std::function<void(std::size_t, std::size_t)>& look_alike) {
  // The keys side by side in one buffer: a directory of 100,000 names costs them once, not
  // an object each.
  std::string keys;
  std::vector<std::uint32_t> starts;
  keys.reserve(count * 16);
  starts.reserve(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    starts.push_back(static_cast<std::uint32_t>(keys.size()));
    keys += AsciiUpper(Listed(shown(i)));
  }
  starts.push_back(static_cast<std::uint32_t>(keys.size()));
  auto key = [&](std::uint32_t i) {
    return std::string_view(keys).substr(starts[i], starts[i + 1] - starts[i]);
  };
  std::vector<std::uint32_t> by_name(count);
  std::iota(by_name.begin(), by_name.end(), std::uint32_t{0});
  std::sort(by_name.begin(), by_name.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (key(a) != key(b)) return BytesLess(key(a), key(b));
    return BytesLess(host(a), host(b));  // only names of one key, which are few
  });
  for (std::size_t i = 1; i < by_name.size(); ++i) {
    if (key(by_name[i - 1]) == key(by_name[i])) look_alike(by_name[i - 1], by_name[i]);
  }
  if (order_setting == SearchOrder::kName) return by_name;
  std::iota(by_name.begin(), by_name.end(), std::uint32_t{0});
  return by_name;
}

std::string LookAlikeReason(const SearchName& name, const SearchName& other) {
  bool apart = Listed(name.host_listed) != Listed(other.host_listed);
  std::string other_shown = WithoutControls(other.spelled);
  if (AsciiUpper(name.host) == AsciiUpper(other.host)) {
    return "differs only in letter case from " + other_shown +
           (apart ? " (ListNames=host keeps them apart)" : "");
  }
  // What the listing turned into "_" where the two differ first.
  std::string a = AsciiUpper(name.shown), b = AsciiUpper(other.shown);
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  auto kind = [&](const std::string& text) {
    if (at >= text.size()) return 0;
    auto byte = static_cast<unsigned char>(text[at]);
    return byte == ' ' ? 1 : IsControl(byte) ? 2 : 0;
  };
  int why = std::max(kind(a), kind(b));
  std::string reason = "is listed under the same name as " + other_shown + ": ";
  if (why == 1) {
    reason += "a blank is \"_\" in the listing";
  } else if (why == 2) {
    reason += "a control character is \"_\" in the listing";
  } else {
    reason += "a character the listing's code page lacks is \"_\" there";
  }
  return reason + (apart ? " (ListNames=host keeps them apart)" : "");
}

}  // namespace tenvo
