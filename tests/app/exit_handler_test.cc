/*
 * Runs ExitHandler with standard output captured and compares the whole text, so a missing, extra
 * or reordered line fails. The cases vary the exit code, the fault location, the reason text and
 * the I/O error pending at the call.
 */
#include "app/exit_handler.h"

#include <gtest/gtest.h>

#include "base/io_error.h"
#include "tests/support/capture_stdout.h"
#include "tests/support/run_tenvo.h"

namespace tenvo {
namespace {

using testing::CaptureStdout;
using testing::ErrorReport;
using testing::UsageBlock;

TEST(ExitHandlerTest, ReportByExitCode) {
  struct Case {
    int code;
    std::string report;
  } cases[] = {
      {0, ""},
      {2, ErrorReport(2)},
      {7, ErrorReport(7)},
      {5, UsageBlock() + "Error encountered, number 5:\r\nUnknown error.\r\n"},
      {254, UsageBlock() + "Error encountered, number 254:\r\nUnknown error.\r\n"},
      {255, UsageBlock()},
  };
  // Code 0 prints nothing and 255 the usage block alone; 5 and 254 get the usage block before
  // "Unknown error."
  for (const Case& c : cases) {
    EXPECT_EQ(CaptureStdout([&] { ExitHandler(c.code, std::nullopt); }), c.report) << c.code;
  }
}

TEST(ExitHandlerTest, FatalFaultReportsLocationInDecimal) {
  std::string out = CaptureStdout([] { ExitHandler(216, FaultLocation{0, 1234}); });
  EXPECT_EQ(out, UsageBlock() +
                     "An unanticipated error occurred, please contact Orlan with the following "
                     "data:\r\nAddress = 0:1234\r\nCode    = 216\r\n");
}

TEST(ExitHandlerTest, ReasonFollowsTheMessage) {
  EXPECT_EQ(CaptureStdout([] { ExitHandler(7, std::nullopt, false, "what stopped it"); }),
            ErrorReport(7) + "what stopped it\r\n");
  // With code 255 the reason is dropped, where code 7 above prints it as a last line.
  EXPECT_EQ(CaptureStdout([] { ExitHandler(255, std::nullopt, false, "not for a usage stop"); }),
            UsageBlock());
}

TEST(ExitHandlerTest, PendingFailureDoesNotSilenceTheReport) {
  // Text written while an error is pending is lost, so the report appears in full only if the
  // latched 101 is cleared before the first write.
  SetIoError(101);
  EXPECT_EQ(CaptureStdout([] { ExitHandler(7, std::nullopt); }), ErrorReport(7));
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace tenvo
