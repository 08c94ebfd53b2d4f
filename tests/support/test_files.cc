// The temporary-directory helpers that are the same on every host: files and folders made,
// read and written through the standard library alone.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tenvo::testing {

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::string full = *this / name;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  WriteFileBytes(full, bytes);
  return full;
}

std::string TempDir::MakeDir(std::string_view name) const {
  std::string full = *this / name;
  std::filesystem::create_directories(full);
  return full;
}

std::string ReadFileBytes(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string& host_path, std::string_view bytes) {
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + host_path);
}

std::vector<std::string> HostOrder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  auto key = [](const std::string& name) {
    std::string shown;
    for (char c : name) {
      auto byte = static_cast<unsigned char>(c);
      shown += byte <= 0x20 || byte == 0x7F ? '_' : (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    return shown;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    std::string ka = key(a), kb = key(b);
    auto less = [](const std::string& x, const std::string& y) {
      return std::lexicographical_compare(
          x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
          });
    };
    return ka != kb ? less(ka, kb) : less(a, b);
  });
  return names;
}

}  // namespace tenvo::testing
