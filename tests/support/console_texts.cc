// The exact console texts the program prints, the same on every host but for the host the
// credit line names.
#include <string>

#include "tests/support/run_tenvo.h"

namespace tenvo::testing {

std::string Banner() {
  return "Tenvo v1.00 - Free DOS utility: Create a descriptive list of specified files.\r\n"
         "Written by Orlan; this edition runs on " TENVO_BUILT_FOR ".\r\n" +
         Separator();
}

std::string Separator() {
  return std::string(79, '\xC4') + "\r\n";
}

std::string UsageBlock() {
  return "Usage:    Tenvo <files_to_query> <text_file_output>\r\n"
         "Example:  Tenvo c:\\download\\*.* files.bbs\r\n"
         "\r\n"
         "Note: DOS wildcards may be used when specifying the files to query.\r\n"
         "\r\n";
}

std::string ErrorReport(int code) {
  std::string message = code == 2   ? "No files found.  First parameter must be a valid file "
                                      "specification."
                        : code == 7 ? "File handling error.  Text file is most likely "
                                      "incomplete - or nonexistent."
                                    : "Unknown error.";
  return UsageBlock() + "Error encountered, number " + std::to_string(code) + ":\r\n" + message +
         "\r\n";
}

std::string PathTooLongReport(int code) {
  return UsageBlock() + "Error encountered, number " + std::to_string(code) +
         ":\r\nPath too long.  A full path may hold at most 255 characters.\r\n";
}

std::string CountsLine(int listed, int archives, int images, int undescribed, int warnings) {
  auto counted = [](int n, const char* one, const char* more) {
    return std::to_string(n) + " " + (n == 1 ? one : more);
  };
  return "tenvo: " + counted(listed, "file listed", "files listed") + ": " +
         std::to_string(archives) + " described from archives, " +
         counted(images, "image line", "image lines") + ", " + std::to_string(undescribed) +
         " without description; " + counted(warnings, "warning", "warnings") + "\n";
}

std::string NoFilesCounts() {
  return CountsLine(0, 0, 0, 0, 0);
}

std::string UsageErrorLines(const std::string& what) {
  return "tenvo: " + what +
         "\ntenvo: usage: tenvo [OPTIONS] <files_to_query> <text_file_output> (tenvo --help "
         "lists the options)\n" +
         NoFilesCounts();
}

}  // namespace tenvo::testing
