/*
 * Do-nothing hook defaults, so with no shell installed no firmware file is found and no side file
 * opens.
 */
#include "core/coproc/cart_media.h"

namespace {
// False here sends LoadNecProgram to the high-level DSP-1, or refuses the cartridge.
bool NoFirmware(const char*, std::vector<uint8_t>&, std::string&) { return false; }
std::unique_ptr<SideFileReader> NoSideFile(const char*) { return nullptr; }
} // namespace

CartMediaHooksRecord CartMedia = {NoFirmware, NoSideFile};

void KorResetCartMediaHooks() { CartMedia = {NoFirmware, NoSideFile}; }
