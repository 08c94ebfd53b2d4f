#include "runtime/text_file.h"

#include <cstring>
#include <string>

#include "base/io_error.h"
#include "dos/dos_services.h"
#include "dos/listing_files.h"
#include "runtime/text_helpers.h"

namespace tenvo {
namespace {

constexpr char kCtrlZ = 0x1A;

// Output files that are open now; the end of the run writes what their buffers hold.
TextFile* open_outputs = nullptr;

}  // namespace

TextFile::~TextFile() {
  if (mode_ != Mode::kClosed && !console_ && !from_bytes_) {
    if (mode_ == Mode::kOutput) Flush();
    DosClose(handle_);
    Unregister();
  }
}

TextFile& TextFile::Console() {
  static TextFile* console = [] {
    auto* file = new TextFile();
    file->console_ = true;
    file->mode_ = Mode::kOutput;
    return file;
  }();
  return *console;
}

void TextFile::Assign(const Str255& name) {
  name_ = name;
  assigned_ = true;
}

bool TextFile::PrepareOpen() {
  if (!assigned_) {
    SetIoError(kIoFileNotAssigned);
    return false;
  }
  if (mode_ != Mode::kClosed) Close();
  return true;
}

void TextFile::StartOutput(int handle) {
  handle_ = handle;
  mode_ = Mode::kOutput;
  buffer_used_ = 0;
  passed_on_open_line_ = false;
  lost_code_ = 0;
  Register();
}

void TextFile::Reset() {
  if (!PrepareOpen()) return;
  int handle = -1;
  int code = DosOpen(name_, OpenAccess::kRead, handle);
  if (code != 0) {
    SetIoError(code);
    return;
  }
  handle_ = handle;
  mode_ = Mode::kInput;
  buffer_used_ = buffer_next_ = 0;
  at_end_ = false;
}

void TextFile::ResetFromBytes(std::string_view bytes) {
  if (mode_ != Mode::kClosed) Close();
  from_bytes_ = true;
  bytes_ = bytes;
  mode_ = Mode::kInput;
  buffer_used_ = buffer_next_ = 0;
  at_end_ = false;
}

void TextFile::Rewrite() {
  if (!PrepareOpen()) return;
  int handle = -1;
  int code = DosCreate(name_, handle);
  if (code != 0) {
    SetIoError(code);
    return;
  }
  StartOutput(handle);
}

void TextFile::RewriteFresh() {
  if (!PrepareOpen()) return;
  int handle = -1;
  int code = DosCreateFresh(name_, handle);
  if (code != 0) {
    SetIoError(code);
    return;
  }
  StartOutput(handle);
}

void TextFile::Commit() {
  if (console_ || mode_ != Mode::kOutput) return;
  Flush();
  if (IoErrorPending()) return;
  SetIoError(DosCommit(handle_));
}

void TextFile::QuietConsole() {
  Console().quiet_ = true;
}

void TextFile::Append() {
  if (!PrepareOpen()) return;
  int handle = -1;
  int code = DosOpen(name_, OpenAccess::kReadWrite, handle);
  if (code != 0) {
    SetIoError(code);
    return;
  }
  // A DOS end-of-text mark near the end is cut away, so that new text is not hidden behind it.
  std::int64_t size = 0;
  code = DosFileSize(handle, size);
  std::int64_t tail_start = size > 128 ? size - 128 : 0;
  char tail[128];
  std::size_t got = 0;
  if (code == 0) code = DosSeek(handle, tail_start);
  if (code == 0) code = DosRead(handle, tail, static_cast<std::size_t>(size - tail_start), got);
  if (code == 0) {
    const void* mark = std::memchr(tail, kCtrlZ, got);
    if (mark != nullptr) {
      std::int64_t cut = tail_start + (static_cast<const char*>(mark) - tail);
      code = DosSeek(handle, cut);
      if (code == 0) code = DosTruncate(handle);
    } else {
      code = DosSeek(handle, size);
    }
  }
  if (code != 0) {
    DosClose(handle);
    SetIoError(code);
    return;
  }
  StartOutput(handle);
}

void TextFile::Close() {
  if (console_) return;
  if (mode_ == Mode::kClosed) {
    SetIoError(kIoFileNotOpen);
    return;
  }
  if (from_bytes_) {
    from_bytes_ = false;
    bytes_ = {};
    mode_ = Mode::kClosed;
    return;
  }
  if (mode_ == Mode::kOutput) Flush();
  int code = DosClose(handle_);
  handle_ = -1;
  bool was_output = mode_ == Mode::kOutput;
  mode_ = Mode::kClosed;
  if (was_output) Unregister();
  SetIoError(code);
  // Text lost on the way is reported again, whoever read the latched code in between.
  if (was_output && lost_code_ != 0 && !IoErrorPending()) SetIoError(lost_code_);
}

bool TextFile::FillBuffer() {
  buffer_next_ = 0;
  buffer_used_ = 0;
  std::size_t got = 0;
  if (from_bytes_) {
    got = bytes_.copy(buffer_, kBufferSize);
    bytes_.remove_prefix(got);
    buffer_used_ = got;
    if (got == 0) at_end_ = true;
    return got > 0;
  }
  int code = DosRead(handle_, buffer_, kBufferSize, got);
  if (code != 0) {
    SetIoError(code);
    got = 0;
  }
  buffer_used_ = got;
  if (got == 0) at_end_ = true;
  return got > 0;
}

bool TextFile::Eof() {
  if (IoErrorPending()) return true;
  if (mode_ != Mode::kInput) {
    SetIoError(kIoNotOpenForInput);
    return true;
  }
  if (at_end_) return true;
  if (buffer_next_ >= buffer_used_ && !FillBuffer()) return true;
  if (buffer_[buffer_next_] == kCtrlZ) at_end_ = true;
  return at_end_;
}

std::size_t TextFile::ReadLineInto(char* text, std::size_t capacity) {
  if (IoErrorPending()) return 0;
  if (mode_ != Mode::kInput) {
    SetIoError(kIoNotOpenForInput);
    return 0;
  }
  std::size_t length = 0;
  while (!at_end_) {
    if (buffer_next_ >= buffer_used_ && !FillBuffer()) break;
    char c = buffer_[buffer_next_];
    if (c == kCtrlZ) {
      at_end_ = true;
      break;
    }
    ++buffer_next_;
    if (c == '\r') {
      if (buffer_next_ < buffer_used_ || FillBuffer()) {
        if (buffer_[buffer_next_] == '\n') ++buffer_next_;
      }
      break;
    }
    if (c == '\n') break;  // a lone LF ends a line as CR does: text saved on Unix reads alike
    if (length < capacity) text[length++] = c;
  }
  return length;
}

void TextFile::LoseText(int code) {
  if (lost_code_ == 0) lost_code_ = code != 0 ? code : kDosGeneralFailure;
}

void TextFile::Flush() {
  if (console_ || buffer_used_ == 0) return;
  std::size_t count = buffer_used_;
  passed_on_open_line_ = buffer_[count - 1] != '\n';
  int code = DosWrite(handle_, buffer_, count);
  buffer_used_ = 0;
  if (code != 0) {
    LoseText(code);
    SetIoError(code);
  }
}

void TextFile::Emit(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t room = kBufferSize - buffer_used_;
    std::size_t n = bytes.size() < room ? bytes.size() : room;
    std::memcpy(buffer_ + buffer_used_, bytes.data(), n);
    // The length is raised only after the bytes are in place, so that the end of the run
    // never writes a half-copied buffer.
    buffer_used_ += n;
    bytes.remove_prefix(n);
    if (buffer_used_ == kBufferSize) Flush();
  }
}

void TextFile::Write(std::string_view text, int width) {
  if (IoErrorPending()) {
    if (!console_) LoseText(PeekIoError());
    return;
  }
  if (mode_ != Mode::kOutput) {
    SetIoError(kIoNotOpenForOutput);
    return;
  }
  std::size_t pad = width > 0 && static_cast<std::size_t>(width) > text.size()
                        ? static_cast<std::size_t>(width) - text.size()
                        : 0;
  if (console_) {
    if (quiet_) return;
    std::string out(pad, ' ');
    out.append(text);
    ConsoleWrite(out.data(), out.size());
    return;
  }
  for (std::size_t i = 0; i < pad; ++i) Emit(" ");
  Emit(text);
}

void TextFile::WriteNumber(std::int64_t value, int width) {
  Write(DecimalText(value), width);
}

void TextFile::WriteLn(std::string_view text) {
  std::string_view line_end = lf_line_ends_ ? "\n" : "\r\n";
  if (text.empty()) {
    Write(line_end);
    return;
  }
  if (console_) {
    std::string line(text);
    line += line_end;
    Write(line);
    return;
  }
  Write(text);
  Write(line_end);
}

void TextFile::Register() {
  next_open_ = open_outputs;
  open_outputs = this;
}

void TextFile::Unregister() {
  for (TextFile** link = &open_outputs; *link != nullptr; link = &(*link)->next_open_) {
    if (*link == this) {
      *link = next_open_;
      break;
    }
  }
  next_open_ = nullptr;
}

bool TextFile::EndsInOpenLine() const {
  return buffer_used_ > 0 ? buffer_[buffer_used_ - 1] != '\n' : passed_on_open_line_;
}

void TextFile::FlushAllForStop() {
  for (TextFile* file = open_outputs; file != nullptr; file = file->next_open_) {
    // Told by the bytes themselves, so that a stop in the middle of a write still sees what
    // is in place.
    bool open_line = file->EndsInOpenLine();
    if (file->buffer_used_ > 0) {
      DosWrite(file->handle_, file->buffer_, file->buffer_used_);
      file->buffer_used_ = 0;
    }
    // A line this run left open is ended, so that a later run that extends the file starts
    // on a line of its own instead of continuing this one.
    if (open_line) {
      if (file->lf_line_ends_) {
        DosWrite(file->handle_, "\n", 1);
      } else {
        DosWrite(file->handle_, "\r\n", 2);
      }
    }
    file->passed_on_open_line_ = false;
  }
}

}  // namespace tenvo
