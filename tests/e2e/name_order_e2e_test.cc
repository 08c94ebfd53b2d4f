// The order of a listing's entries: by the names as the listing shows them, without regard
// to letter case and then by bytes, whatever order the file system keeps them in, so that a
// nightly listing does not look shuffled and Linux and Windows list an area alike;
// ListOrder=directory keeps the file system's order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"
#include "tests/support/run_tenvo.h"
#include "tests/support/temp_dir.h"

namespace tenvo::testing {
namespace {

// Created in this order, which is neither the names' order nor, on most file systems, the
// order the directory hands them out in.
const std::vector<std::string> kCreated = {"zeta.txt",     "MUZAK221.TXT", "_under.txt",
                                           "Argus161.txt", "dd_1990.txt",  "b.txt",
                                           "10.txt",       "Alpha.txt",    "DD 1990.TXT"};

std::string ListingOf(const Area& area, const std::vector<std::string>& names) {
  std::string listing = kListingHeader;
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    listing += Prefix(upper, std::filesystem::file_size(area.files + "/" + name)) +
               "No description available.\r\n";
  }
  return listing;
}

TEST(NameOrderE2eTest, FilesAreListedInTheOrderOfTheirNames) {
  Area area;
  for (const std::string& name : kCreated) area.Add(name, "plain text for " + name + "\r\n");
  RunResult r = area.Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // "_" comes after the letters, a blank before them; "DD 1990.TXT" and "dd_1990.txt" are
  // both DD_1990.TXT in the listing, and bytes order them.
  EXPECT_EQ(area.Listing(),
            ListingOf(area, {"10.txt", "Alpha.txt", "Argus161.txt", "b.txt", "DD 1990.TXT",
                             "dd_1990.txt", "MUZAK221.TXT", "zeta.txt", "_under.txt"}));
  // The console reports them in the same order.
  EXPECT_LT(r.out.find("\\ALPHA.TXT\r\n"), r.out.find("\\B.TXT\r\n"));
  EXPECT_LT(r.out.find("\\ZETA.TXT\r\n"), r.out.find("\\_UNDER.TXT\r\n"));
}

TEST(NameOrderE2eTest, ListOrderDirectoryKeepsTheFileSystemsOrder) {
  Area area;
  for (const std::string& name : kCreated) area.Add(name, "plain text for " + name + "\r\n");
  std::vector<std::string> host_order;
  for (const auto& entry : std::filesystem::directory_iterator(area.files)) {
    host_order.push_back(entry.path().filename().string());
  }
  if (host_order == HostOrder(area.files)) {
    GTEST_SKIP() << "this file system hands the names out in their order already";
  }
  std::string program = area.Program("tenvo", "ListOrder=directory\r\n");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(area.Listing(), ListingOf(area, host_order));
  // The look-alikes are warned of whatever the order.
  EXPECT_NE(r.err.find("/dd_1990.txt: is listed under the same name as DD 1990.TXT"),
            std::string::npos)
      << r.err;
}

TEST(NameOrderE2eTest, AnUnknownOrderStopsTheRun) {
  Area area;
  area.Add("one.txt", "one");
  std::string program = area.Program("tenvo", "ListOrder=date\r\n");
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_NE(r.err.find("Unknown listing style ListOrder=date (ListOrder takes name or directory)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(area.work + "/files.bbs"));
}

}  // namespace
}  // namespace tenvo::testing
