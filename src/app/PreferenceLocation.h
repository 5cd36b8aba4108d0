#pragma once

#include <memory>

class iniClass;

/// The preference file "Quendrel.ini" in the folder "TLXQuendrel" of the user's data folder, after
/// bringing an older preference folder over once and making the folder. The file itself is made by
/// its first write.
/// @throws NilObjectException when the system names no data folder.
std::shared_ptr<iniClass> MakePreferenceFile();
