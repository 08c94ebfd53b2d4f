// Pieces shared by the end-to-end tests of tenvo.exe, which run on Windows or under Wine.
#ifndef TENVO_TESTS_E2E_WIN32_E2E_HELPERS_H_
#define TENVO_TESTS_E2E_WIN32_E2E_HELPERS_H_

#include <cctype>
#include <filesystem>
#include <string>

namespace tenvo::testing {

// A ZIP archive's local header and nothing more: enough for the run to hand it to the ZIP
// extractor.
inline const std::string kZipBytes = std::string("PK\x03\x04", 4) + std::string(60, '\0');

// A path the build gives: on a cross build run under Wine it is a path of the build machine,
// which Wine shows on drive Z:.
inline std::string BuildPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

// The stand-in extractor as a path of this host.
inline std::string StandIn() {
  return BuildPath(TENVO_STAND_IN);
}

inline std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Standard error of a run that described one archive, NAME, at ZIP: a name with a blank is
// one that readers of the listing cannot find, the only warning; any other name, nothing.
inline std::string BlankNameWarning(const std::string& name, const std::string& zip) {
  if (name.find(' ') == std::string::npos) return "";
  return "tenvo: " + std::filesystem::path(zip).make_preferred().string() +
         ": the name holds a blank, listed as \"_\": FILES.BBS readers cannot find the file\r\n" +
         "tenvo: 1 file listed: 1 described from archives, 0 image lines, 0 without "
         "description; 1 warning\r\n";
}

}  // namespace tenvo::testing

#endif  // TENVO_TESTS_E2E_WIN32_E2E_HELPERS_H_
