// Which members of an archive may be its description, as the configuration sets it.
#ifndef TENVO_ARCHIVE_DESCRIPTION_NAMES_H_
#define TENVO_ARCHIVE_DESCRIPTION_NAMES_H_

namespace tenvo {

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
