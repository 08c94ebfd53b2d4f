#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "dos/ascii_case.h"
#include "dos/host_paths.h"

namespace tenvo::host {
namespace {

bool HasAsciiLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Orders names by their upper-case form, so that all case variants of a name stand together.
bool FoldedLess(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(FoldCase(a[i]));
    auto y = static_cast<unsigned char>(FoldCase(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && !FoldedLess(a, b) && !FoldedLess(b, a);
}

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty() || dir == ".") return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

struct DirSignature {
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {0, 0};
  bool operator==(const DirSignature& o) const {
    return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

bool SignatureOf(const std::string& dir, DirSignature& sig) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return false;
  sig.dev = st.st_dev;
  sig.ino = st.st_ino;
  sig.mtime = st.st_mtim;
  return true;
}

// The names of one host directory, sorted by their upper-case form. Only one directory is
// remembered at a time, and only while its modification time says it is unchanged (or the
// program itself made the change).
class DirectoryTable {
 public:
  const std::vector<std::string>& NamesOf(const std::string& dir) {
    DirSignature sig;
    if (!SignatureOf(dir, sig)) {
      Clear();
      return names_;
    }
    if (valid_ && dir == dir_ && sig == signature_) return names_;
    Clear();
    dir_ = dir;
    signature_ = sig;
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
      while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names_.emplace_back(e->d_name);
      }
      closedir(d);
    }
    std::sort(names_.begin(), names_.end(), FoldedLess);
    valid_ = true;
    return names_;
  }

  // The remembered names when they are those of this directory as it is now.
  const std::vector<std::string>* IfValidFor(const std::string& dir) {
    if (!valid_ || dir != dir_) return nullptr;
    DirSignature sig;
    if (!SignatureOf(dir, sig) || !(sig == signature_)) return nullptr;
    return &names_;
  }

  void Noted(const std::string& dir, std::string_view name, bool created) {
    if (!valid_ || dir != dir_) return;
    auto it = std::lower_bound(names_.begin(), names_.end(), name, FoldedLess);
    if (created) {
      names_.insert(it, std::string(name));
    } else {
      for (; it != names_.end() && FoldedEqual(*it, name); ++it) {
        if (*it == name) {
          names_.erase(it);
          break;
        }
      }
    }
    if (!SignatureOf(dir, signature_)) Clear();
  }

  void Forget() { Clear(); }

 private:
  void Clear() {
    names_.clear();
    names_.shrink_to_fit();
    dir_.clear();
    valid_ = false;
  }

  std::string dir_;
  DirSignature signature_;
  std::vector<std::string> names_;
  bool valid_ = false;
};

DirectoryTable& Table() {
  static DirectoryTable table;
  return table;
}

// The entry of the table that equals the component without regard to case, exact case first;
// empty when there is none.
std::string MatchInTable(const std::vector<std::string>& names, std::string_view component) {
  auto it = std::lower_bound(names.begin(), names.end(), component, FoldedLess);
  std::string found;
  for (; it != names.end() && FoldedEqual(*it, component); ++it) {
    if (*it == component) return *it;
    if (found.empty()) found = *it;
  }
  return found;
}

// The host name of an entry of the directory that equals the component without regard to
// case, exact case first: a remembered table of the directory as it is now answers with one
// stat; otherwise the likely spellings are tried before the directory is read.
bool FindComponent(const std::string& dir, std::string_view component, std::string& host_name) {
  if (const auto* names = Table().IfValidFor(dir)) {
    host_name = MatchInTable(*names, component);
    return !host_name.empty();
  }
  if (EntryExists(Join(dir, component))) {
    host_name = component;
    return true;
  }
  std::string lower = AsciiLower(component);
  if (lower != component && EntryExists(Join(dir, lower))) {
    host_name = lower;
    return true;
  }
  host_name = MatchInTable(Table().NamesOf(dir), component);
  return !host_name.empty();
}

// The host spelling of one component inside a host directory; one with no entry keeps its
// text as given, so that a listing not yet there is created under the name as typed.
std::string LookupComponent(const std::string& dir, std::string_view component) {
  if (!HasAsciiLetter(component)) return std::string(component);
  std::string host_name;
  return FindComponent(dir, component, host_name) ? host_name : std::string(component);
}

// The directory part resolved last, so that a run over one directory resolves it once.
struct ResolvedPrefix {
  std::string dos;
  std::string host;
};
ResolvedPrefix& LastPrefix() {
  static ResolvedPrefix prefix;
  return prefix;
}

struct FoundEntry {
  std::string dos;
  std::string host;
};
FoundEntry& LastFound() {
  static FoundEntry found;
  return found;
}

void SplitHost(const std::string& path, std::string& dir, std::string& name) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = std::string(1, '.');  // not a literal: GCC 12 at -O3 warns falsely on assigning one
    name = path;
  } else {
    dir.assign(path, 0, slash == 0 ? 1 : slash);
    name.assign(path, slash + 1, std::string::npos);
  }
}

}  // namespace

int ToHostPath(std::string_view dos_path, std::string& host_path) {
  std::string_view dos = dos_path;
  const FoundEntry& found = LastFound();
  // Only the found entry's own upper-case form: a path in another spelling may name another
  // entry, since it is looked up in that spelling first.
  if (!found.dos.empty() && dos == found.dos) {
    host_path = found.host;
    return 0;
  }
  std::string_view rest = dos;
  if (dos.size() >= 2 && dos[1] == ':') {
    if (FoldCase(dos[0]) != 'C') return 3;
    rest = dos.substr(2);
  }
  bool absolute = !rest.empty() && rest[0] == '\\';
  if (absolute) rest.remove_prefix(1);

  // Reuse the directory part resolved last when this path lies in the same directory.
  std::size_t last_sep = rest.rfind('\\');
  std::string dos_prefix =
      std::string(absolute ? "\\" : "") + std::string(last_sep == std::string_view::npos
                                                          ? std::string_view()
                                                          : rest.substr(0, last_sep + 1));
  std::string dir;
  std::string_view tail = rest;
  ResolvedPrefix& cached = LastPrefix();
  if (!dos_prefix.empty() && cached.dos == dos_prefix) {
    dir = cached.host;
    tail = rest.substr(last_sep + 1);
  } else {
    dir = std::string(1, absolute ? '/' : '.');
    std::string_view walk =
        last_sep == std::string_view::npos ? std::string_view() : rest.substr(0, last_sep + 1);
    while (!walk.empty()) {
      std::size_t sep = walk.find('\\');
      std::string_view component = walk.substr(0, sep);
      walk.remove_prefix(sep + 1);
      if (component.empty()) continue;
      if (component == "." || component == "..") {
        dir = Join(dir, component);
      } else {
        dir = Join(dir, LookupComponent(dir, component));
      }
    }
    if (!dos_prefix.empty()) {
      cached.dos = dos_prefix;
      cached.host = dir;
    }
    tail = last_sep == std::string_view::npos ? rest : rest.substr(last_sep + 1);
  }
  if (tail.empty()) {
    host_path = dir;
  } else if (tail == "." || tail == "..") {
    host_path = Join(dir, tail);
  } else {
    host_path = Join(dir, LookupComponent(dir, tail));
  }
  return 0;
}

bool FindInDirectory(const std::string& host_dir, std::string_view dos_name,
                     std::string& host_name) {
  return FindComponent(host_dir, dos_name, host_name);
}

std::vector<std::string> CaseVariants(const std::string& host_dir, std::string_view dos_name) {
  std::vector<std::string> variants;
  // A remembered table of the directory as it is now answers alone: the scratch names are
  // looked for before and after every file, most often in a folder that did not change.
  if (const auto* names = Table().IfValidFor(host_dir)) {
    auto it = std::lower_bound(names->begin(), names->end(), dos_name, FoldedLess);
    for (; it != names->end() && FoldedEqual(*it, dos_name); ++it) variants.push_back(*it);
    return variants;
  }
  if (EntryExists(Join(host_dir, dos_name))) variants.emplace_back(dos_name);
  if (!HasAsciiLetter(dos_name)) return variants;
  std::string lower = AsciiLower(dos_name);
  const auto& names = Table().NamesOf(host_dir);
  auto it = std::lower_bound(names.begin(), names.end(), dos_name, FoldedLess);
  for (; it != names.end() && FoldedEqual(*it, dos_name); ++it) {
    if (*it != dos_name) variants.push_back(*it);
  }
  // A table built before the variant appeared would miss it; the likely spelling is cheap.
  if (lower != dos_name && EntryExists(Join(host_dir, lower)) &&
      std::find(variants.begin(), variants.end(), lower) == variants.end()) {
    variants.push_back(lower);
  }
  return variants;
}

void NoteFound(std::string_view dos_path, const std::string& host_path) {
  FoundEntry& found = LastFound();
  found.dos = AsciiUpper(dos_path);
  found.host = host_path;
}

bool IsLastFound(std::string_view dos_path) {
  const FoundEntry& found = LastFound();
  return !found.dos.empty() && FoldedEqual(dos_path, found.dos);
}

std::string LastFoundHostPath() {
  const FoundEntry& found = LastFound();
  return found.dos.empty() ? std::string() : found.host;
}

void NoteCreated(const std::string& host_path) {
  std::string dir, name;
  SplitHost(host_path, dir, name);
  Table().Noted(dir, name, true);
}

void ForgetRememberedDirectories() {
  Table().Forget();
}

void NoteRemoved(const std::string& host_path) {
  std::string dir, name;
  SplitHost(host_path, dir, name);
  Table().Noted(dir, name, false);
  FoundEntry& found = LastFound();
  if (found.host == host_path) found.dos.clear();
}

std::string ToDosForm(std::string_view host_path) {
  std::string out;
  if (!host_path.empty() && host_path[0] == '/') out = "C:";
  for (char c : host_path) out += (c == '/') ? '\\' : c;
  return out;
}

}  // namespace tenvo::host
