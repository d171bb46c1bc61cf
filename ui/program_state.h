#pragma once

#include "settings/settings.h"
#include "store/lib_store.h"

// What the program keeps for its whole run besides its window: the manifest's slot table, used
// by every install and uninstall, and the start directory with the settings file. Memory only;
// releasing it touches no file.
struct TProgramState {
  TLibStore lib_store;
  TSettings settings;
};
