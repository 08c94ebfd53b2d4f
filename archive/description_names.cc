#include "archive/description_names.h"

namespace tenvo {
namespace {

bool in_folders = false;

}  // namespace

void SetDescriptionsInFolders(bool on) {
  in_folders = on;
}

bool DescriptionsInFolders() {
  return in_folders;
}

}  // namespace tenvo
