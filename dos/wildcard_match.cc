#include "dos/wildcard_match.h"

#include <string>

#include "dos/dos_services.h"

namespace tenvo {

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string::npos;
}

// DOS wildcard matching of one part (name or extension) of a name: "?" is one character or
// nothing at the end, "*" the rest of the part.
bool MatchPart(std::string_view pattern, std::string_view text) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= text.size()) {
      if (p != '?') return false;
      continue;
    }
    if (p == '?') continue;
    char a = (p >= 'a' && p <= 'z') ? static_cast<char>(p - 32) : p;
    char b = (text[i] >= 'a' && text[i] <= 'z') ? static_cast<char>(text[i] - 32) : text[i];
    if (a != b) return false;
  }
  return i >= text.size();
}

void SplitAtLastDot(std::string_view name, std::string_view& base, std::string_view& ext) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    base = name;
    ext = {};
  } else {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

void SetSearchPattern(std::string_view last_component, SearchState& search) {
  std::string_view base, ext;
  SplitAtLastDot(last_component, base, ext);
  search.name_pattern.Assign(base);
  search.ext_pattern.Assign(ext);
}

bool MatchesSearch(const SearchState& search, std::string_view host_name) {
  if (!search.literal_name.empty()) return host_name == search.literal_name;
  std::string_view base, ext;
  SplitAtLastDot(host_name, base, ext);
  return MatchPart(search.name_pattern.View(), base) && MatchPart(search.ext_pattern.View(), ext);
}

bool PassesMask(std::uint8_t attributes, std::uint8_t mask) {
  std::uint8_t excluded = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (attributes & excluded & ~mask) == 0;
}

}  // namespace tenvo
