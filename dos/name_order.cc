#include "dos/name_order.h"

#include <algorithm>
#include <numeric>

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

std::string KeyOf(const SearchName& name) {
  return AsciiUpper(Listed(name.shown));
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

std::vector<std::size_t> OrderNames(
    const std::vector<SearchName>& names,
    const std::function<void(std::size_t, std::size_t)>& look_alike) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const SearchName& name : names) keys.push_back(KeyOf(name));
  std::vector<std::size_t> by_name(names.size());
  std::iota(by_name.begin(), by_name.end(), std::size_t{0});
  std::sort(by_name.begin(), by_name.end(), [&](std::size_t a, std::size_t b) {
    if (keys[a] != keys[b]) return BytesLess(keys[a], keys[b]);
    return BytesLess(names[a].host, names[b].host);
  });
  for (std::size_t i = 1; i < by_name.size(); ++i) {
    if (keys[by_name[i - 1]] == keys[by_name[i]]) look_alike(by_name[i - 1], by_name[i]);
  }
  if (order_setting == SearchOrder::kName) return by_name;
  std::vector<std::size_t> as_given(names.size());
  std::iota(as_given.begin(), as_given.end(), std::size_t{0});
  return as_given;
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
