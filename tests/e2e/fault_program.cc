// A program built from the real run-time pieces that faults on purpose, so that the fault
// report can be checked without a fault in the product. Argument 1 names the fault ("io" is
// an I/O check that fails); argument 2 is a listing that holds written text when the fault
// comes; with a third argument "open", an entry's line is open then. Like the program, it
// makes its scratch folder under TMPDIR first.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/stop.h"
#include "dos/dos_services.h"
#include "dos/fault_handler.h"
#include "runtime/text_file.h"

namespace {

volatile int zero = 0;
volatile int* volatile null_pointer = nullptr;

volatile int keep_going = 1;

int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return keep_going ? Recurse(depth + 1) + frame[0] : 0;
}

}  // namespace

int main(int argc, char** argv) {
  tenvo::SetArguments(argc, argv);
  tenvo::InstallFaultHandlers();
  if (argc < 3) return 1;
  // A scratch folder, as every run makes, so that its end can be seen to remove it.
  if (!tenvo::MakeScratchFolder().Empty()) return 1;
  static tenvo::TextFile listing;
  listing.Assign(tenvo::Str255(tenvo::ArgumentText(2)));
  listing.Rewrite();
  listing.WriteLn("written before the fault");
  if (argc > 3 && std::strcmp(argv[3], "open") == 0)
    listing.Write("OPEN.ZIP         12  03-14-95  ");
  const char* kind = argv[1];
  if (std::strcmp(kind, "io") == 0) tenvo::Stop(tenvo::kExitIoCheck);
  if (std::strcmp(kind, "memory") == 0) return *null_pointer;
  if (std::strcmp(kind, "divide") == 0) return 10 / zero;
  if (std::strcmp(kind, "stack") == 0) return Recurse(0);
  if (std::strcmp(kind, "oom") == 0) {
    std::vector<char*> blocks;
    for (;;) blocks.push_back(new char[std::size_t{1} << 40]);
  }
  return 0;
}
