// Text files through a buffer of 128 bytes, and the console.
//
// Reading: a line ends at CR LF, at CR or at a lone LF; Ctrl-Z ends the readable text as the
// physical end does; the last line needs no line end. A line read into a text of capacity N
// keeps its first N characters and the rest of the line is skipped.
//
// Writing: every line ends with CR LF, or with LF alone for a file told so; a text or number with a
// field width is right-justified with blanks and never cut. Disk output is passed on when the
// buffer fills and at closing, console output at the end of every write.
//
// While an I/O error is pending, reads give an empty text, Eof() answers true and written
// text is lost. Whatever is lost on an output file, by a failed write or while an error was
// pending, is remembered by the file, and closing it reports the failure again, so a listing
// that misses text can never end as a success, whoever read the latched code in between.
#ifndef TENVO_RUNTIME_TEXT_FILE_H_
#define TENVO_RUNTIME_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace tenvo {

class TextFile {
 public:
  static constexpr std::size_t kBufferSize = 128;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  void Assign(const Str255& name);
  // Opens the assigned file for reading (read access only).
  void Reset();
  // Reads the bytes as the text of a file, by the same rules; they must stay in place until
  // the file is closed. No file is assigned or opened.
  void ResetFromBytes(std::string_view bytes);
  // Creates the file, emptying one that exists.
  void Rewrite();
  // Creates the fresh file that is to replace the assigned one (DosCreateFresh).
  void RewriteFresh();
  // Passes on what the buffer holds and commits the file's bytes to the disk itself.
  void Commit();
  // Opens an existing file to extend it. When its last 128 bytes hold a Ctrl-Z, the file is
  // cut at the first one of them and writing continues there.
  void Append();
  void Close();
  bool IsOpen() const { return handle_ >= 0 || console_; }

  template <std::size_t N>
  void ReadLine(ShortString<N>& line) {
    char text[N];
    std::size_t length = ReadLineInto(text, N);
    line.Assign(std::string_view(text, length));
  }
  bool Eof();

  void Write(std::string_view text, int width = 0);
  template <std::size_t N>
  void Write(const ShortString<N>& text, int width = 0) {
    Write(text.View(), width);
  }
  void Write(const char* text, int width = 0) { Write(std::string_view(text), width); }
  void WriteNumber(std::int64_t value, int width = 0);
  void WriteLn(std::string_view text = {});
  template <std::size_t N>
  void WriteLn(const ShortString<N>& text) {
    WriteLn(text.View());
  }
  void WriteLn(const char* text) { WriteLn(std::string_view(text)); }

  // Lines written from now on end in LF alone (true) or in CR LF, the default of every file.
  void UseLfLineEnds(bool lf) { lf_line_ends_ = lf; }

  // True once text meant for this file was lost.
  bool LostText() const { return lost_code_ != 0; }

  // The console: standard output, passed on at the end of every write. A failed console
  // write is dropped and never latched, so it costs the listing nothing.
  static TextFile& Console();
  // From now on the console is silent: what is written to it is dropped.
  static void QuietConsole();

  // Writes what the open output files hold in their buffers, and ends with CR LF a line that
  // text written since the file was opened left open; for the end of the run, whatever ends
  // it (with the file's own line end). A file that already ended without a line end when it was
  // opened, and got nothing since, is left as it is.
  static void FlushAllForStop();

 private:
  enum class Mode { kClosed, kInput, kOutput };

  // Every open starts assigned, with an open file closed first.
  bool PrepareOpen();
  void StartOutput(int handle);
  std::size_t ReadLineInto(char* text, std::size_t capacity);
  bool FillBuffer();
  void Emit(std::string_view bytes);
  void Flush();
  void LoseText(int code);
  // True when the last byte written since the open (in the buffer or passed on) is not the
  // end of a line.
  bool EndsInOpenLine() const;
  void Register();
  void Unregister();

  Str255 name_;
  bool assigned_ = false;
  bool console_ = false;
  bool quiet_ = false;  // the console: what is written is dropped
  Mode mode_ = Mode::kClosed;
  int handle_ = -1;
  std::string_view bytes_;   // input from memory: what the buffer has not taken yet
  bool from_bytes_ = false;  // input: read from memory, not from a file
  char buffer_[kBufferSize];
  std::size_t buffer_used_ = 0;       // output: bytes waiting; input: bytes held
  std::size_t buffer_next_ = 0;       // input: next byte to read
  bool at_end_ = false;               // input: physical end or Ctrl-Z reached
  bool passed_on_open_line_ = false;  // output: the last bytes passed on left a line open
  bool lf_line_ends_ = false;
  int lost_code_ = 0;
  TextFile* next_open_ = nullptr;
};

}  // namespace tenvo

#endif  // TENVO_RUNTIME_TEXT_FILE_H_
