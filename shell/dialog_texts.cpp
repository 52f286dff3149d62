// The texts of the Credits dialog: the program's own credits, the core's credits and the core's
// licence terms, shown in this order.
#include "shell/dialog_models.h"

// Ends with an empty line, so the core credits joined after it start a new paragraph.
const char* const ProgramCreditsText = "Wrenplayer\n"
                                       "A Super Nintendo / Super Famicom player for Linux.\n"
                                       "Window, menus and dialogs: SDL2 and Dear ImGui.\n"
                                       "Pictures and skins drawn by the Wrenplayer team.\n"
                                       "\n";

// Also ends with an empty line, which sets it apart from the licence terms appended next.
const char* const CoreCreditsText =
    "The Wrenplayer core\n"
    "65c816 processor, memory map, picture and sound units, the SPC700 and the sound DSP, and the "
    "cartridge chips SuperFX, SA-1, DSP-1, S-DD1, S-RTC and C4, written by the Wrenplayer team from "
    "its own design.\n"
    "Thanks to everyone who documented the console's hardware.\n"
    "\n";

// Appended last, so this text is the first to be cut short if the joined credits pass the buffer's
// limit.
const char* const CoreLicenceText =
    "Licence terms\n"
    "The Wrenplayer core may be copied and used free of charge for any purpose that is not "
    "commercial, provided this notice stays with it. It comes with no warranty of any kind: you use "
    "it at your own risk. Game images are the property of their owners; play only games you own.\n";
