// Listing style lines in the configuration file, run as a sysop runs the program: the listing's
// bytes for every style, the stop for a value no style has, and appending to a listing made
// in another style.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_e2e_helpers.h"

namespace tenvo::testing {
namespace {

// The shipped configuration, for its extractor lines, with the style lines after them.
std::string Config(const std::string& style_lines) {
  return ReadFileBytes(std::string(TENVO_SOURCE_DIR) + "/config/tenvo.cfg") + style_lines;
}

// An area of a ZIP whose FILE_ID.DIZ has two lines, under a mixed-case name, and a plain file
// under a lower-case one; both dated 14 March 1995.
struct StyledArea : Area {
  std::string zip = AddFixture("diz.zip", "Tool.Zip");
  std::string text = Add("notes.txt", "notes\r\n");
  std::size_t zip_size = std::filesystem::file_size(zip);

  // The listing's entries in the search's order, with the names, continuation, columns and
  // line end as given.
  std::string Entries(bool host_names, const std::string& continuation,
                      const std::string& columns = "classic",
                      const std::string& line_end = "\r\n") const {
    auto before = [&](const std::string& name, std::size_t size) {
      std::string padded = name + std::string(name.size() < 12 ? 12 - name.size() : 0, ' ');
      if (columns == "name") return padded + " ";
      if (columns == "downloads") return padded + "  [0]" + std::string(16, ' ');
      return Prefix(name, size);
    };
    std::string out;
    for (const auto& entry : std::filesystem::directory_iterator(files)) {
      std::string name = entry.path().filename().string();
      if (name == "Tool.Zip") {
        out += before(host_names ? name : "TOOL.ZIP", zip_size) + "  Tenvo Test Archive 1.0" +
               line_end + continuation + "Shows a FILE_ID.DIZ." + line_end;
      } else {
        out += before(host_names ? name : "NOTES.TXT", 7) + "No description available." + line_end;
      }
    }
    return out;
  }
  // The console does not change with the style: names there are the DOS ones.
  std::string Console() const {
    std::string out = Banner();
    for (const auto& entry : std::filesystem::directory_iterator(files)) {
      std::string path = entry.path().string();
      out += ProcessingLine(path) +
             (path == zip ? KindLine("ZIP") + kAdding : NoDescriptionLine(path)) + Separator();
    }
    return out + "Mission accomplished!\r\n";
  }
};

const std::string kBar = std::string(31, ' ') + "| ";
const std::string kIndent34(34, ' ');

TEST(ListingStyleE2eTest, EveryStyleWritesItsListing) {
  struct Case {
    const char* what;
    std::string style_lines;
    bool header;
    bool host_names;
    std::string continuation;
  } cases[] = {
      {"no style lines: the classic listing", "", true, false, kIndent},
      {"the classic values spelt out",
       "ListContinuation=classic\r\nListHeader=yes\r\nListNames=upper\r\n", true, false, kIndent},
      {"marked continuation lines", "ListContinuation=bar\r\n", true, false, kBar},
      {"continuation lines one column deeper", "ListContinuation=indent34\r\n", true, false,
       kIndent34},
      {"no header lines", "ListHeader=no\r\n", false, false, kIndent},
      {"names as the host spells them", "ListNames=host\r\n", true, true, kIndent},
      {"all three", "ListContinuation=bar\r\nListHeader=no\r\nListNames=host\r\n", false, true,
       kBar},
      {"keys and values in any case, blanks around them",
       " listcontinuation = BAR \r\n\tLISTHEADER=No\t\r\nlistNames=Host\r\n", false, true, kBar},
      {"the later line wins", "ListHeader=no\r\nListNames=host\r\nListHeader=yes\r\n", true, true,
       kIndent},
      {"lines that name no setting are comments",
       "ListStyle=fancy\r\nList names: host\r\nListHeaders=no\r\n", true, false, kIndent},
  };
  for (const Case& c : cases) {
    StyledArea area;
    std::string program = area.Program("tenvo", Config(c.style_lines));
    RunResult r = area.Run(program);
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.out, area.Console()) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(area.Listing(),
              (c.header ? kListingHeader : "") + area.Entries(c.host_names, c.continuation))
        << c.what;
  }
}

// The shorter columns, each with the header it gets and its further lines in the text's
// column, and LF line ends in every line the run writes.
TEST(ListingStyleE2eTest, ShorterColumnsAndLfLineEnds) {
  const std::string name_header =
      "Filename     Description of File Contents\r\n============ " + std::string(45, '=') + "\r\n";
  const std::string downloads_header = "Filename" + std::string(25, ' ') +
                                       "Description of File Contents\r\n" + std::string(12, '=') +
                                       std::string(21, ' ') + std::string(45, '=') + "\r\n";
  auto lf = [](std::string text) {
    std::string out;
    for (char c : text) {
      if (c != '\r') out += c;
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string style_lines;
    std::string header;
    bool host_names;
    std::string continuation;
    std::string columns;
    std::string line_end;
  } cases[] = {
      {"the name alone", "ListColumns=name\r\n", name_header, false, std::string(13, ' '), "name",
       "\r\n"},
      {"the name alone, marked further lines",
       "ListColumns=name\r\nListContinuation=bar\r\nListHeader=no\r\nListNames=host\r\n", "", true,
       std::string(11, ' ') + "| ", "name", "\r\n"},
      {"a download count", "ListColumns=downloads\r\nListContinuation=bar\r\n", downloads_header,
       false, kBar, "downloads", "\r\n"},
      {"a download count, names as the host spells them",
       "ListColumns=downloads\r\nListNames=host\r\nListHeader=no\r\n", "", true, kIndent,
       "downloads", "\r\n"},
      {"LF line ends", "ListLineEnds=lf\r\n", lf(kListingHeader), false, kIndent, "classic", "\n"},
      {"LF line ends, the name alone", "ListLineEnds=LF\r\nListColumns=Name\r\n", lf(name_header),
       false, std::string(13, ' '), "name", "\n"},
      {"CR LF spelt out", "ListLineEnds=crlf\r\nListColumns=classic\r\n", kListingHeader, false,
       kIndent, "classic", "\r\n"},
  };
  for (const Case& c : cases) {
    StyledArea area;
    std::string program = area.Program("tenvo", Config(c.style_lines));
    RunResult r = area.Run(program);
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.out, area.Console()) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(area.Listing(),
              c.header + area.Entries(c.host_names, c.continuation, c.columns, c.line_end))
        << c.what;
  }
}

// Names that differ only in letter case are two files: each entry, shown in its host spelling,
// gets the description of its own file, as the DOS names that open them are tied to the entry
// the search found.
TEST(ListingStyleE2eTest, HostNamesKeepEachFileItsOwnDescription) {
  Area area;
  std::string lower = area.AddFixture("diz.zip", "tool.zip");
  std::string upper = area.AddFixture("lower.zip", "TOOL.ZIP");
  std::string program = area.Program("tenvo", Config("ListNames=host\r\n"));
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0);
  std::string expected = kListingHeader;
  for (const std::string& name : HostOrder(area.files)) {
    expected +=
        Prefix(name, std::filesystem::file_size(area.files + "/" + name)) +
        (name == "tool.zip" ? "  Tenvo Test Archive 1.0\r\n" + kIndent + "Shows a FILE_ID.DIZ.\r\n"
                            : std::string("Stored in lower case.\r\n"));
  }
  EXPECT_EQ(area.Listing(), expected);
}

// A value that no style has stops the run before any file is looked at, and says which line
// it was; the listing is neither created nor changed.
TEST(ListingStyleE2eTest, UnknownValueStops) {
  struct Case {
    std::string line;
    std::string reason;
  } cases[] = {
      {"ListNames=lower", "ListNames=lower (ListNames takes upper or host)"},
      {"listcontinuation = Pipe ",
       "ListContinuation=Pipe (ListContinuation takes classic, bar or "
       "indent34)"},
      {"ListHeader=          ", "ListHeader= (ListHeader takes yes or no)"},
      {"ListHeader=no # none", "ListHeader=no # none (ListHeader takes yes or no)"},
      {"ListColumns=wide", "ListColumns=wide (ListColumns takes classic, name or downloads)"},
      {"ListLineEnds=cr", "ListLineEnds=cr (ListLineEnds takes crlf or lf)"},
  };
  for (const Case& c : cases) {
    for (bool existing : {false, true}) {
      StyledArea area;
      std::string program = area.Program("tenvo", Config(c.line + "\r\n"));
      if (existing) WriteFileBytes(area.work + "/files.bbs", "kept as it is\r\n");
      RunResult r = area.Run(program);
      EXPECT_EQ(r.exit_code, 7) << c.line;
      // The file to edit, by its host path, on the console and on standard error alike.
      std::string reason = "Unknown listing style " + c.reason + " in " +
                           std::filesystem::canonical(area.dir.path()).string() + "/bin/tenvo.cfg";
      EXPECT_EQ(r.out, Banner() + ErrorReport(7) + reason + "\r\n") << c.line;
      EXPECT_EQ(r.err,
                "tenvo: " + reason + "\ntenvo: the listing was not changed\n" + NoFilesCounts())
          << c.line;
      if (existing) {
        EXPECT_EQ(area.Listing(), "kept as it is\r\n") << c.line;
      } else {
        EXPECT_FALSE(std::filesystem::exists(area.work + "/files.bbs")) << c.line;
      }
    }
  }
}

// An appending run writes its entries in its own style and leaves what the listing holds as it
// is: no header is added to a listing without one, none is taken from one that has it.
TEST(ListingStyleE2eTest, AppendingKeepsWhatTheListingHolds) {
  const std::string classic_listing =
      kListingHeader + "OLD.ZIP          10  01-01-95  An old entry\r\n" + kIndent + "second\r\n";
  const std::string bare_listing = "old.zip          10  01-01-95  An old entry\r\n";
  struct Case {
    const char* what;
    std::string before;
    std::string style_lines;
    bool host_names;
    std::string continuation;
  } cases[] = {
      {"a classic listing, extended without header and with marked lines", classic_listing,
       "ListContinuation=bar\r\nListHeader=no\r\nListNames=host\r\n", true, kBar},
      {"a listing without header, extended in the classic style", bare_listing, "", false, kIndent},
  };
  for (const Case& c : cases) {
    StyledArea area;
    std::string program = area.Program("tenvo", Config(c.style_lines));
    WriteFileBytes(area.work + "/files.bbs", c.before);
    RunResult r = area.Run(program);
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(area.Listing(), c.before + area.Entries(c.host_names, c.continuation)) << c.what;
  }
  // Lines that the listing holds keep their CR LF; the run's own end in LF, and the shorter
  // columns follow the classic entries without a header.
  StyledArea area;
  std::string program = area.Program("tenvo", Config("ListLineEnds=lf\r\nListColumns=name\r\n"));
  WriteFileBytes(area.work + "/files.bbs", classic_listing);
  RunResult r = area.Run(program);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, area.Console());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(area.Listing(),
            classic_listing + area.Entries(false, std::string(13, ' '), "name", "\n"));
}

}  // namespace
}  // namespace tenvo::testing
