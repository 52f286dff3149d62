/*
 * Defines the one version string shared by the start screen and the credits.
 */
#include "shell/version.h"

const char* const WrenplayerVersion = "Wrenplayer 0.1";
