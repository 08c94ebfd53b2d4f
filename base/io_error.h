// The latched I/O result shared by every file operation of the program.
//
// A failed operation leaves its code here; the code stays until it is read, and reading
// clears it. While a code is pending, text reads and writes do nothing (see text_file.h);
// opening, closing, erasing, seeking and block reads still run, and a failure of theirs
// replaces the pending code.
#ifndef TENVO_BASE_IO_ERROR_H_
#define TENVO_BASE_IO_ERROR_H_

namespace tenvo {

// Codes beyond the DOS error codes of dos_services.h.
constexpr int kIoDiskFull = 101;
constexpr int kIoFileNotAssigned = 102;
constexpr int kIoFileNotOpen = 103;
constexpr int kIoNotOpenForInput = 104;
constexpr int kIoNotOpenForOutput = 105;

// Reads the pending code (0 when none) and clears it.
int IoResult();
// Latches a failure, replacing whatever was pending. A code of 0 does nothing.
void SetIoError(int code);
// True while a code is pending; does not clear it.
bool IoErrorPending();
// The pending code without clearing it, for the runtime's own bookkeeping.
int PeekIoError();

}  // namespace tenvo

#endif  // TENVO_BASE_IO_ERROR_H_
