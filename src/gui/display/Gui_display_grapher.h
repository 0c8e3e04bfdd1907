#pragma once

#include <optional>

#include <QString>

namespace fulmora {

// The grapher feed's file name inside its folder; the grapher is told the whole path.
inline constexpr const char* kGrapherFeedName = "temp.dat";

// The grapher feed's folder: "fulmora" inside `runtimeFolder` (the user's private runtime folder),
// made with mode 0700 when missing. None when `runtimeFolder` is empty, or when the folder cannot
// be made or is not a real folder of this user (a link planted there is not followed).
std::optional<QString> grapherFeedFolder(const QString& runtimeFolder);

}  // namespace fulmora
