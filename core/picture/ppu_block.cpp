// Runs of bytes written to the B bus by a general DMA, with exactly the effects of writing them one
// at a time through KorWritePpu but without the register switch per byte: the VRAM, palette, OAM
// and work-RAM ports take the run in a loop of their own, and a register that acts only when its
// value changes takes only the bytes that can change the state it ends in. No scan line passes
// while a transfer runs, so a flush can only happen at the first change.
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/ppu_ports.h"

namespace {

// Registers that act only when the byte differs from the last one written, as a pure function
// of the byte, except $2100, whose forced-blank bit follows changes of bit 7. ($2132 is not one:
// each write sets only the colour components its top bits select.)
bool ActsOnlyWhenChanged(uint16_t address)
{
    return address == 0x2100 || address == 0x2101 || (address >= 0x2105 && address <= 0x210C) ||
           address == 0x211A || (address >= 0x2123 && address <= 0x2131) || address == 0x2133;
}

// The run's end state comes from its first changed byte (the flush and the first change), for
// $2100 the first byte that changes bit 7 (forced blanking then follows the last byte), and the
// last byte.
void WriteStateRun(const uint8_t* bytes, uint32_t count, uint16_t address)
{
    const uint8_t before = MemoryMap.RegisterShadow[address];
    uint32_t first = 0;
    while (first < count && bytes[first] == before)
        first++;
    if (first == count) return; // every byte equal to the stored one: nothing changes
    KorWritePictureRegister(bytes[first], address);
    if (address == 0x2100) {
        uint32_t toggle = first;
        while (toggle < count && !((bytes[toggle] ^ before) & 0x80))
            toggle++;
        if (toggle > first && toggle < count) KorWritePictureRegister(bytes[toggle], address);
    }
    KorWritePictureRegister(bytes[count - 1], address);
}

void WriteRunToOneRegister(const uint8_t* bytes, uint32_t count, uint16_t address)
{
    uint8_t* shadow = MemoryMap.RegisterShadow;
    switch (address) {
    case 0x2104:
        for (uint32_t i = 0; i < count; i++)
            KorWriteOam(bytes[i]);
        return;
    case 0x2118:
    case 0x2119:
        KorWriteVramRun(bytes, count, address & 1, false);
        shadow[address] = bytes[count - 1];
        return;
    case 0x2122:
        for (uint32_t i = 0; i < count; i++)
            KorWriteCgram(bytes[i]);
        shadow[address] = bytes[count - 1];
        return;
    case 0x2180: {
        uint32_t port = PPU.WramPortAddr;
        for (uint32_t i = 0; i < count; i++) {
            MemoryMap.WorkRam[port] = bytes[i];
            port = (port + 1) & 0x1FFFF;
        }
        PPU.WramPortAddr = port;
        shadow[address] = bytes[count - 1];
        return;
    }
    default: break;
    }
    if (ActsOnlyWhenChanged(address)) {
        WriteStateRun(bytes, count, address);
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        KorWritePpu(bytes[i], address);
}

} // namespace

void KorWritePpuRun(const uint8_t* bytes, uint32_t count, uint8_t bAddress, const uint8_t offsets[4])
{
    if (count == 0) return;
    const auto registerAt = [&](uint32_t i) {
        return static_cast<uint16_t>(0x2100 | ((bAddress + offsets[i & 3]) & 0xFF));
    };
    const bool oneRegister = offsets[0] == offsets[1] && offsets[0] == offsets[2] && offsets[0] == offsets[3];
    if (oneRegister) {
        WriteRunToOneRegister(bytes, count, registerAt(0));
        return;
    }
    // The usual VRAM upload: low and high byte in turn.
    if (registerAt(0) == 0x2118 && registerAt(1) == 0x2119 && registerAt(2) == 0x2118 &&
        registerAt(3) == 0x2119) {
        KorWriteVramRun(bytes, count, 0, true);
        MemoryMap.RegisterShadow[0x2118 + ((count - 1) & 1)] = bytes[count - 1];
        if (count > 1) MemoryMap.RegisterShadow[0x2118 + (count & 1)] = bytes[count - 2];
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        KorWritePpu(bytes[i], registerAt(i));
}
