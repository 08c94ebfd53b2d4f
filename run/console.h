// Console texts shared by several parts of the program.
#ifndef TENVO_RUN_CONSOLE_H_
#define TENVO_RUN_CONSOLE_H_

namespace tenvo {

// The separator line: 79 bytes of 0xC4 (the code page 437 box line), then the line end. On a
// UTF-8 terminal the user is shown the same line as U+2500 characters.
void WriteSeparatorLine();

}  // namespace tenvo

#endif  // TENVO_RUN_CONSOLE_H_
