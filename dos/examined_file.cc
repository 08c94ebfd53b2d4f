// The examined file: while the program holds it, a file opened for reading only stays open
// and its first 4 KiB are read once, however often archive identification and the image
// probes open it again. Handles of such opens are numbers of their own with their own
// positions; the host reads the bytes, this file decides when.
#include <algorithm>
#include <cstring>
#include <string>

#include "dos/dos_internal.h"
#include "dos/dos_services.h"

namespace tenvo {
namespace {

constexpr int kReaderBase = 1 << 24;
constexpr int kReaderSlots = 8;
constexpr std::size_t kHeadSize = 4096;

struct ExaminedFile {
  std::string host;
  HostFile file = kNoHostFile;
  std::int64_t size_at_open = 0;
  char head[kHeadSize];
  std::size_t head_length = 0;
  bool head_loaded = false;
  int open_readers = 0;
};

struct Reader {
  bool used = false;
  std::int64_t position = 0;
};

ExaminedFile examined;
Reader readers[kReaderSlots];
bool holding = false;

Reader* ReaderOf(int handle) {
  if (handle < kReaderBase || handle >= kReaderBase + kReaderSlots) return nullptr;
  Reader* r = &readers[handle - kReaderBase];
  return r->used ? r : nullptr;
}

int ReadExamined(Reader& reader, char* out, std::size_t count, std::size_t& delivered) {
  delivered = 0;
  if (!examined.head_loaded) {
    // The size seen at the open saves asking for the end of a short file a second time. A
    // size of 0 is asked all the same: some files (under /proc) say 0 and still have bytes.
    std::int64_t size = examined.size_at_open;
    std::size_t want = size > 0 && size < static_cast<std::int64_t>(kHeadSize)
                           ? static_cast<std::size_t>(size)
                           : kHeadSize;
    int code = HostReadAt(examined.file, examined.head, want, 0, examined.head_length);
    if (code != 0) return code;
    examined.head_loaded = true;
  }
  std::int64_t pos = reader.position;
  auto head_length = static_cast<std::int64_t>(examined.head_length);
  if (pos < head_length) {
    std::size_t n = std::min(count, static_cast<std::size_t>(head_length - pos));
    std::memcpy(out, examined.head + pos, n);
    delivered = n;
  }
  // Past the first 4 KiB of a longer file the host is asked.
  if (delivered < count && examined.head_length == kHeadSize) {
    std::size_t more = 0;
    int code = HostReadAt(examined.file, out + delivered, count - delivered,
                          pos + static_cast<std::int64_t>(delivered), more);
    if (code != 0) {
      delivered = 0;
      return code;
    }
    delivered += more;
  }
  reader.position += static_cast<std::int64_t>(delivered);
  return 0;
}

}  // namespace

void ForgetExaminedFile() {
  if (examined.file == kNoHostFile || examined.open_readers > 0) return;
  HostCloseFile(examined.file);
  examined.file = kNoHostFile;
  examined.host.clear();
  examined.head_loaded = false;
  examined.head_length = 0;
}

bool ExaminedFilesHeld() {
  return holding;
}

void HoldExaminedFiles(bool hold) {
  holding = hold;
  if (!hold) ForgetExaminedFile();
}

bool IsExamined(const std::string& host) {
  return examined.file != kNoHostFile && examined.host == host;
}

bool ExaminedFileBusy() {
  return examined.open_readers > 0;
}

void BeginExamined(HostFile file, const std::string& host, std::int64_t size_at_open) {
  examined.file = file;
  examined.host = host;
  examined.size_at_open = size_at_open;
}

int OpenReader(int& handle) {
  for (int slot = 0; slot < kReaderSlots; ++slot) {
    if (!readers[slot].used) {
      readers[slot] = Reader{true, 0};
      ++examined.open_readers;
      handle = kReaderBase + slot;
      return 0;
    }
  }
  return kDosTooManyOpenFiles;
}

bool IsReaderHandle(int handle) {
  return handle >= kReaderBase;
}

int CloseReader(int handle) {
  Reader* reader = ReaderOf(handle);
  if (reader == nullptr) return kDosInvalidHandle;
  reader->used = false;
  --examined.open_readers;
  if (!holding) ForgetExaminedFile();
  return 0;
}

int ReadReader(int handle, char* out, std::size_t count, std::size_t& delivered) {
  Reader* reader = ReaderOf(handle);
  if (reader == nullptr) return kDosInvalidHandle;
  return ReadExamined(*reader, out, count, delivered);
}

int SeekReader(int handle, std::int64_t position) {
  Reader* reader = ReaderOf(handle);
  if (reader == nullptr) return kDosInvalidHandle;
  reader->position = position;
  return 0;
}

int ReaderFileSize(int handle, std::int64_t& size) {
  if (ReaderOf(handle) == nullptr) return kDosInvalidHandle;
  return HostFileSize(examined.file, size);
}

int WriteReader(int handle) {
  return ReaderOf(handle) ? kDosAccessDenied : kDosInvalidHandle;
}

}  // namespace tenvo
