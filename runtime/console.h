// Console texts shared by several parts of the program.
#ifndef TENVO_RUNTIME_CONSOLE_H_
#define TENVO_RUNTIME_CONSOLE_H_

namespace tenvo {

// The separator line: 79 bytes of 0xC4 (the code page 437 box line), then the line end. When
// the console's character set is UTF-8 (a terminal, a pipe or a log alike) the same line is
// written as U+2500 characters, so that it shows as a line and a log stays valid UTF-8.
void WriteSeparatorLine();

}  // namespace tenvo

#endif  // TENVO_RUNTIME_CONSOLE_H_
