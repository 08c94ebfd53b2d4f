// The temporary-directory helpers that are the same on every host: files and folders made,
// read and written through the standard library alone.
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
  return names;
}

}  // namespace tenvo::testing
