#pragma once
// The address of a daily MCX file, taken from a saved page of the exchange's site.
#include <istream>
#include <string>

#include "convert/ConvertIO.h"

namespace ledrovo {

// The first "../BhavCopyDatewiseFiles....csv" link of the page made absolute with kMcxBaseAddress;
// empty when the page holds none. A line that begins with the marker is passed over, as is a line
// where no ".csv" follows it.
std::string FindBhavCopyLink(std::istream& page);

// The link of a saved page file (empty when none); the page file is deleted afterwards, also when it
// held no link. Fails when the page cannot be read.
Result<std::string> GetBhavCopyLink(const std::string& path);

}  // namespace ledrovo
