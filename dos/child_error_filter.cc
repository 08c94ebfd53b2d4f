// What a child program writes to standard error reaches the sysop only through these lines:
// archive paths and member names in an extractor's messages are an uploader's text, and a
// control byte among them could move the cursor, rewrite a line or ring the bell, and a line
// end could start a line that looks like one of the program's own.
#include <string>
#include <string_view>
#include <utility>

#include "base/sysop_report.h"
#include "dos/dos_internal.h"

namespace tenvo {

namespace {

// A program as its messages name it: its file's name, as the program names itself.
std::string FileNameOf(std::string program) {
  std::size_t slash = program.find_last_of("/\\");
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

ChildErrorLines::ChildErrorLines(std::string subject, std::string handed, std::string program)
    : subject_(std::move(subject)),
      shown_subject_(SysopText(subject_)),
      handed_(std::move(handed)),
      program_(FileNameOf(std::move(program))) {}

ChildErrorLines::~ChildErrorLines() {
  Finish();
}

void ChildErrorLines::Take(std::string_view chunk) {
  raw_ += chunk;
  Replace(false);
}

void ChildErrorLines::Finish() {
  Replace(true);
  if (held_cr_) line_ += '_';
  held_cr_ = false;
  Emit();
}

void ChildErrorLines::Replace(bool at_end) {
  // The extractor names the archive by the path it was handed, a link in a private folder
  // (or a descriptor's name): the sysop is shown the upload's own path instead. That is done
  // before the text is cut into lines, since the path holds the upload's name, and a line end
  // in the name is no line end of the message; the path shown has no control byte left.
  // What may be the start of the path waits for the next chunk.
  bool replacing = !handed_.empty() && handed_ != subject_;
  std::size_t at = 0;
  while (at < raw_.size()) {
    if (replacing && raw_.compare(at, handed_.size(), handed_) == 0) {
      Cut(shown_subject_);
      at += handed_.size();
      continue;
    }
    std::size_t left = raw_.size() - at;
    if (replacing && !at_end && left < handed_.size() &&
        handed_.compare(0, left, raw_, at, left) == 0) {
      break;
    }
    Cut(std::string_view(&raw_[at], 1));
    ++at;
  }
  raw_.erase(0, at);
}

void ChildErrorLines::Cut(std::string_view text) {
  for (char c : text) {
    if (held_cr_) {
      held_cr_ = false;
      // A CR is a line end only just before an LF; anywhere else it would send the cursor
      // back over what the line said.
      if (c != '\n') line_ += '_';
    }
    if (c == '\n') {
      Emit();
    } else if (c == '\r') {
      held_cr_ = true;
    } else {
      line_ += c;
      if (line_.size() >= kMostLineBytes) Emit();
    }
  }
}

void ChildErrorLines::Emit() {
  std::string line = std::move(line_);
  line_.clear();
  if (line.find_first_not_of(" \t") == std::string::npos) return;  // a blank line says nothing
  WriteProgramLine(subject_, program_, line);
}

}  // namespace tenvo
