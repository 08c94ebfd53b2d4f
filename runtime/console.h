// Console texts shared by several parts of the program.
#ifndef TENVO_RUNTIME_CONSOLE_H_
#define TENVO_RUNTIME_CONSOLE_H_

namespace tenvo {

// The separator line: 79 bytes of 0xC4 (the code page 437 box line), then the line end; a
// UTF-8 terminal shows it as U+2500 characters, as it shows the whole report.
void WriteSeparatorLine();

}  // namespace tenvo

#endif  // TENVO_RUNTIME_CONSOLE_H_
