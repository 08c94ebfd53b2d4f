// Captures what a piece of code writes to file descriptor 1, where the console goes.
#ifndef TENVO_TESTS_SUPPORT_CAPTURE_STDOUT_H_
#define TENVO_TESTS_SUPPORT_CAPTURE_STDOUT_H_

#include <functional>
#include <string>

namespace tenvo::testing {

std::string CaptureStdout(const std::function<void()>& body);

}  // namespace tenvo::testing

#endif  // TENVO_TESTS_SUPPORT_CAPTURE_STDOUT_H_
