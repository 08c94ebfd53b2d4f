// DOS wildcard matching of host names and the search's attribute filter, the same on every
// host: each host lists a directory whole and keeps the entries these functions accept.
#ifndef TENVO_DOS_WILDCARD_MATCH_H_
#define TENVO_DOS_WILDCARD_MATCH_H_

#include <cstdint>
#include <string_view>

namespace tenvo {

struct SearchState;

bool HasWildcard(std::string_view text);

// DOS wildcard matching of one part (name or extension) of a name: "?" is one character or
// nothing at the end, "*" the rest of the part. Letter case is ignored.
bool MatchPart(std::string_view pattern, std::string_view text);

// A name's part before its last dot and the part after it.
void SplitAtLastDot(std::string_view name, std::string_view& base, std::string_view& ext);

// Keeps the search's name and extension patterns from the last component of a pattern.
void SetSearchPattern(std::string_view last_component, SearchState& search);

// True when the host name matches the search's name and extension patterns, or, for a search
// that takes a name literally, is that name.
bool MatchesSearch(const SearchState& search, std::string_view host_name);

// True when an entry with these attributes is returned for the mask: hidden, system and
// directory entries only when the mask asks for them.
bool PassesMask(std::uint8_t attributes, std::uint8_t mask);

}  // namespace tenvo

#endif  // TENVO_DOS_WILDCARD_MATCH_H_
