// Menu item 3's last step: this contest's calls and the provinces they gave go into the user's
// call history ($XDG_DATA_HOME/kestrel/history.csv), a call's newest province over what the
// file had, so that the next contest's call-sign help starts with them.
#pragma once

#include <string>
#include <vector>

#include "common/callfiles.h"
#include "prep/exportdata.h"

namespace prep {

// The Canadian contacts that name a province, in time order; portable stations left out, since
// the province they gave is not the one of their call.
std::vector<callfiles::WorkedProvince> workedProvinces(const std::vector<LoggedContact>& contacts);

// Merges them into userDir's history.csv (created with the directory when missing). Empty
// when it is done, else the message for row 25: the file is left as it was.
std::string mergeIntoHistory(const std::string& userDir, const std::vector<LoggedContact>& contacts);

}  // namespace prep
