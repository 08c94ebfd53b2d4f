// The whole program, run as a sysop runs it, compared byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

const std::string kHeader =
    "Filename       Size      Date    Description of File Contents\r\n"
    "============ ========  ========  =============================================\r\n";

TEST(RunDriverE2eTest, WrongArgumentCountPrintsBannerAndUsage) {
  TempDir dir;
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"x"}, {"a", "b", "c"}}) {
    RunResult r = RunTenvo(args, {.cwd = dir.path()});
    EXPECT_EQ(r.out, Banner() + UsageBlock());
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace tenvo::testing
