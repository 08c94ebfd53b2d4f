// The configuration lines that widen what gets a description, each off in the built-in
// defaults so that a configuration without them describes every file as it always did:
// ImageLines, DescriptionsInFolders, DescriptionFiles and SauceLines.
#ifndef TENVO_CONFIG_DESCRIPTION_SETTINGS_H_
#define TENVO_CONFIG_DESCRIPTION_SETTINGS_H_

#include "base/short_string.h"

namespace tenvo {

// Every one of them back to its built-in default.
void ResetDescriptionSettings();
// Applies one configuration line whose key (lowered and trimmed) may name one of them; false
// when it names none. A value the setting does not take ends the run with exit code 7 and a
// line that names the file, the setting and the values it takes.
bool ApplyDescriptionSetting(const Str255& config_path, const Str80& key, const Str80& value);

}  // namespace tenvo

#endif  // TENVO_CONFIG_DESCRIPTION_SETTINGS_H_
