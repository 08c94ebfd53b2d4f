// Which members of an archive may be its description, as the configuration sets it: their
// names and the order they are tried in, and whether a folder's count.
#ifndef TENVO_ARCHIVE_DESCRIPTION_NAMES_H_
#define TENVO_ARCHIVE_DESCRIPTION_NAMES_H_

#include <string_view>

namespace tenvo {

// Every name a description member may have, each also a scratch name of its own.
constexpr int kDescriptionNameCount = 3;
constexpr const char* kFileIdDiz = "FILE_ID.DIZ";
constexpr const char* kDescSdi = "DESC.SDI";
constexpr const char* kFileIdAns = "FILE_ID.ANS";
constexpr const char* kDescriptionNames[kDescriptionNameCount] = {kFileIdDiz, kDescSdi, kFileIdAns};

// The names tried, in order: FILE_ID.DIZ then DESC.SDI (the built-in), or what a line
// "DescriptionFiles=" gives, for instance "FILE_ID.DIZ DESC.SDI FILE_ID.ANS": each of the
// three names at most once, in any letter case, between blanks. The first one an archive
// holds is its description. False, and the order as it was, for any other value.
bool SetDescriptionFiles(std::string_view names);
void ResetDescriptionFiles();
int DescriptionFileCount();
// An index into kDescriptionNames.
int DescriptionFileAt(int position);
// The index into kDescriptionNames of the name in some letter case, or -1.
int DescriptionNameIndex(std::string_view name);
// Whether the order holds the name of that index.
bool IsDescriptionFile(int index);

// Off (the built-in): only members at the archive's top count. On
// ("DescriptionsInFolders=yes"): an archive whose own directory lists none at the top gives
// its shallowest plain file of a description name in a folder (the first in the archive's
// order among equals), asked for by its stored path. Only a directory read in process can say
// where such a member is, so it takes InProcess=yes too, and a family whose reader does not
// know folders (LHA, ZOO) gives none.
void SetDescriptionsInFolders(bool on);
bool DescriptionsInFolders();

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_DESCRIPTION_NAMES_H_
