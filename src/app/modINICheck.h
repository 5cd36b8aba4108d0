#pragma once

#include <QString>

/// @brief Moves the preference folder from where older versions kept it.
namespace modINICheck {

/// Copies the folder `folderName` from the user's configuration folder into the user's data folder,
/// once: only when the data folder has no such folder yet and the configuration folder has one. The
/// copy appears whole or not at all, and a failure is dropped, since start-up goes on either way.
void CheckINILocation(const QString &folderName);

} // namespace modINICheck
