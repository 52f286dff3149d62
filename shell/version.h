#pragma once

// The version the start screen and the credits show.
extern const char* const WrenplayerVersion;
