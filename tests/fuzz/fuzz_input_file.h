// The fuzz targets hand their input to the program as a file, as a sysop's upload would be.
#ifndef TENVO_TESTS_FUZZ_FUZZ_INPUT_FILE_H_
#define TENVO_TESTS_FUZZ_FUZZ_INPUT_FILE_H_

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace tenvo::fuzz {

// A private folder for this process, made once.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    char templ[] = "/tmp/tenvo-fuzz-XXXXXX";
    if (mkdtemp(templ) == nullptr) std::abort();
    return std::string(templ);
  }();
  return dir;
}

// The DOS form of a host path, as the program's own paths look.
inline std::string DosPathOf(const std::string& host) {
  std::string dos = "C:";
  for (char c : host) dos += c == '/' ? '\\' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return dos;
}

// Writes the bytes to name in the scratch folder; returns the host path.
inline std::string WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
  std::string path = ScratchDir() + "/" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return path;
}

}  // namespace tenvo::fuzz

#endif  // TENVO_TESTS_FUZZ_FUZZ_INPUT_FILE_H_
