// Loading a cartridge: the image, the cartridge set-up, the cheat list, the machine reset, the cheats.
#include "core/cartridge/cartridge.h"

#include "core/cartridge/image_order.h"
#include "core/coproc/sdd1.h"
#include "core/emulation.h"
#include "core/persist/cheats.h"
#include "core/platform.h"
#include "core/settings.h"

ImageOrderRetryRecord ImageOrderRetry;

int KorLoadCartridgeFromBytes(const CartridgeFiles& files)
{
    int extendedHiRomInterleaved = 0;
    if (!KorPrepareCartridgeImage(MemoryMap, files, &extendedHiRomInterleaved)) return 0;
    KorSdd1ClearPointers();
    if (!KorSetupCartridge(MemoryMap, extendedHiRomInterleaved)) return 0;
    ReadCheatBytes(files.Cheats.data(), files.Cheats.size());
    KorReset();
    // After the reset: it refills work RAM and clears the registers, which would undo every cheat
    // that is not on ROM.
    WriteAllCheats();
    return 1;
}

void KorRetryImageOrderAfterBrk()
{
    ImageOrderRetryRecord& retry = ImageOrderRetry;
    if (!retry.BrkSeen || !EmuSettings.SuperFx || retry.Done) return;
    retry.Done = 1;
    retry.BrkSeen = 0;
    KorRetryGd24Order();
}

void KorRetryGd24Order()
{
    MemoryMapRecord& memory = MemoryMap;
    KorNotify(NOTIFY_INFO, MESSAGE_INTERLEAVED, "ROM image is in interleaved format - converting...");
    const int units = memory.RomSize / static_cast<int>(IMAGE_UNIT_BYTES);
    int blocks = 64;
    if (units <= 64) {
        blocks = 32;
        while (blocks > 0 && blocks >= units)
            blocks /= 2;
    }
    const UnitOrder order = Gd24Order(2 * blocks);
    KorNoteRomImageWritten(static_cast<uint32_t>(order.size()) * IMAGE_UNIT_BYTES);
    ApplyUnitOrder(memory.RomImage, order);
    KorSetupCartridge(memory, 0);
    KorReset();
}
