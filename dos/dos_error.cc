// The outcome of the last search, attribute or run service.
#include "dos/dos_internal.h"
#include "dos/dos_services.h"

namespace tenvo {
namespace {

int dos_error_code = 0;
Str255 ending_signal;

}  // namespace

void SetDosError(int code) {
  dos_error_code = code;
}

int DosErrorCode() {
  return dos_error_code;
}

void SetEndingSignal(const Str255& text) {
  ending_signal = text;
}

Str255 EndingSignal() {
  return ending_signal;
}

}  // namespace tenvo
