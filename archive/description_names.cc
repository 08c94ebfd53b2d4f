#include "archive/description_names.h"

#include "archive/archive_bytes.h"

namespace tenvo {
namespace {

bool in_folders = false;
int order[kDescriptionNameCount] = {0, 1};
int order_count = 2;

}  // namespace

bool SetDescriptionFiles(std::string_view names) {
  int wanted[kDescriptionNameCount] = {};
  int count = 0;
  bool seen[kDescriptionNameCount] = {};
  for (std::size_t at = 0; at < names.size();) {
    if (names[at] == ' ' || names[at] == '\t') {
      ++at;
      continue;
    }
    std::size_t end = names.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = names.size();
    int index = DescriptionNameIndex(names.substr(at, end - at));
    if (index < 0 || seen[index]) return false;
    seen[index] = true;
    wanted[count++] = index;
    at = end;
  }
  if (count == 0) return false;
  for (int i = 0; i < count; ++i) order[i] = wanted[i];
  order_count = count;
  return true;
}

void ResetDescriptionFiles() {
  order[0] = 0;
  order[1] = 1;
  order_count = 2;
}

int DescriptionFileCount() {
  return order_count;
}

int DescriptionFileAt(int position) {
  return order[position];
}

int DescriptionNameIndex(std::string_view name) {
  for (int i = 0; i < kDescriptionNameCount; ++i) {
    if (IsNameInAnyCase(name, kDescriptionNames[i])) return i;
  }
  return -1;
}

bool IsDescriptionFile(int index) {
  for (int i = 0; i < order_count; ++i) {
    if (order[i] == index) return true;
  }
  return false;
}

void SetDescriptionsInFolders(bool on) {
  in_folders = on;
}

bool DescriptionsInFolders() {
  return in_folders;
}

}  // namespace tenvo
