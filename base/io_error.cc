#include "base/io_error.h"

namespace tenvo {
namespace {
int pending_io_error = 0;
}  // namespace

int IoResult() {
  int code = pending_io_error;
  pending_io_error = 0;
  return code;
}

void SetIoError(int code) {
  if (code != 0) pending_io_error = code;
}

bool IoErrorPending() {
  return pending_io_error != 0;
}

int PeekIoError() {
  return pending_io_error;
}

}  // namespace tenvo
