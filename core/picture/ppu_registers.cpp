// Writes of the picture registers $2100-$2133. The picture is drawn lazily, so a register that the
// renderer reads flushes the lines already passed before it changes, and most of them act only when
// the byte differs from the one last written. Scroll and Mode 7 matrix registers are write-twice
// latches (low byte, then high byte) and are not flushed: the renderer captures them every line.
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/ppu_ports.h"

namespace {

// VRAM address step by $2115 bits 0-1, and the remapping by bits 2-3 (none, 32, 64, 128 words).
constexpr uint8_t VRAM_STEP_WORDS[4] = {1, 32, 128, 128};
constexpr uint16_t VRAM_REMAP_COUNT[4] = {0, 32, 64, 128};
constexpr uint16_t VRAM_REMAP_SHIFT[4] = {0, 5, 6, 7};

// Takes previous, the shadow byte before this write, so force blank changes only when bit 7 flips;
// brightness is compared with MasterLevel instead.
void WriteDisplayControl(uint8_t value, uint8_t previous)
{
    // A brightness change marks the palette and direct colours stale, and MasterLevel is set
    // before KorUseLevelColours is called.
    if ((value & 0x0F) != PPU.MasterLevel) {
        Render.PaletteDirty = 1;
        Render.DirectColourDirty = 1;
        PPU.MasterLevel = value & 0x0F;
        KorUseLevelColours();
    }
    if ((value ^ previous) & 0x80) {
        Render.PaletteDirty = 1;
        PPU.ForceBlank = value >> 7;
    }
}

void WriteObjectSelect(uint8_t value)
{
    // Word addresses: bits 0-1 give the sprite tile base in steps of 0x4000 (value 2 gives
    // 0x8000), bits 3-4 the gap in steps of 0x2000, and bits 5-7 the size pair.
    PPU.ObjCharBase = static_cast<uint16_t>((value & 3) << 14);
    PPU.ObjCharGap = static_cast<uint16_t>(((value >> 3) & 3) << 13);
    PPU.ObjSizeSel = value >> 5;
    // The next flush rebuilds the sprite list with these values.
    Render.SpriteListDirty = 1;
}

void WriteOamAddressLow(uint8_t value)
{
    // Latch bit 1 records that the low byte came in, which WriteOamAddressHigh checks; the address
    // restarts with bit 8 clear.
    PPU.OamWriteLatch = 2;
    PPU.OamReadHigh = 0;
    PPU.OamAddr = value;
    PPU.OamAddrReload = value;
    // With rotation on, sprite drawing starts at the entry given by the low seven bits.
    if (PPU.OamRotation) PPU.SpriteStart = value & 0x7F;
}

void WriteOamAddressHigh(uint8_t value)
{
    // Example: $2102 = 0x10 then $2103 = 0x81 turns rotation on and gives SpriteStart 0x10 and
    // address 0x110; the reload copy follows the new address.
    PPU.OamRotation = value >> 7;
    if (PPU.OamRotation) PPU.SpriteStart = PPU.OamAddr & 0x7F;
    // Bit 8 of the address is taken only when $2102 was written since the last $2103.
    if (PPU.OamWriteLatch & 2) PPU.OamAddr = static_cast<uint16_t>((PPU.OamAddr & 0xFF) | (value & 1) << 8);
    // With the latch cleared, a repeated $2103 changes rotation but keeps bit 8.
    PPU.OamWriteLatch = 0;
    PPU.OamReadHigh = 0;
    PPU.OamAddrReload = PPU.OamAddr;
}

void WriteScreenMode(uint8_t value)
{
    // Bits 0-2 give the mode, bit 3 the BG3 priority, and bits 4-7 one tile-size bit per layer,
    // BG1 lowest.
    PPU.Bg3OnTop = (value >> 3) & 1;
    for (int bg = 0; bg < 4; bg++)
        PPU.Layers[bg].BigTiles = (value >> (4 + bg)) & 1;
    PPU.ScreenMode = value & 7;
}

void WriteMosaic(uint8_t value)
{
    // Bits 4-7 give a block of 1-16 pixels, and a layer's mosaic counts as on only with a block of
    // 2 or more: 0x0F turns none on, while 0x21 turns BG1 on at 3.
    PPU.MosaicSize = static_cast<uint8_t>((value >> 4) + 1);
    for (int bg = 0; bg < 4; bg++)
        PPU.MosaicOn[bg] = ((value >> bg) & 1) && PPU.MosaicSize >= 2;
}

void WriteVramControl(uint8_t value)
{
    // Bit 7 picks which byte steps the address.
    PPU.VramIncOnHigh = value >> 7;
    PPU.VramStep = VRAM_STEP_WORDS[value & 3];
    const int remap = (value >> 2) & 3;
    PPU.VramRemapCount = VRAM_REMAP_COUNT[remap];
    // Any remapping forces a step of one word. Example for remap 1 (count 32, mask 255, shift 5):
    // KorRemapVramAddress turns word 33 into 1 + (1 << 3) = 9.
    if (remap) {
        PPU.VramStep = 1;
        PPU.VramRemapMask = static_cast<uint16_t>(PPU.VramRemapCount * 8 - 1);
        PPU.VramRemapShift = VRAM_REMAP_SHIFT[remap];
    }
}

void WriteMode7Settings(uint8_t value)
{
    // Bits 6-7 set the outside-area behaviour, bit 1 the vertical flip and bit 0 the horizontal
    // flip.
    PPU.Mode7Outside = value >> 6;
    PPU.Mode7FlipY = (value >> 1) & 1;
    PPU.Mode7FlipX = value & 1;
}

// $2123-$2125: two window areas per register, four bits each.
void WriteWindowEnables(int firstArea, uint8_t value)
{
    // The low nibble is the first area and the high nibble the next; $2123 is BG1/BG2, $2124
    // BG3/BG4, and $2125 sprites and the colour window.
    for (int half = 0; half < 2; half++) {
        const int area = firstArea + half;
        const uint8_t bits = static_cast<uint8_t>(value >> (4 * half));
        // The Outside flags are the complements of bits 0 and 2, while bits 1 and 3 enable the two
        // windows.
        PPU.Win1Outside[area] = !(bits & 1);
        PPU.Win1Enable[area] = (bits >> 1) & 1;
        PPU.Win2Outside[area] = !(bits & 4);
        PPU.Win2Enable[area] = (bits >> 3) & 1;
    }
    // The next flush recomputes the spans.
    PPU.WindowsDirty = 1;
}

void WriteWindowEdge(uint16_t address, uint8_t value)
{
    uint8_t* const edges[4] = {&PPU.Win1Left, &PPU.Win1Right, &PPU.Win2Left, &PPU.Win2Right};
    *edges[address - 0x2126] = value;
    PPU.WindowsDirty = 1;
}

void WriteFixedColour(uint8_t value)
{
    // Bits 5-7 choose which components take the 5-bit value: 0xE0 | 10 sets all three to 10, and
    // 0x80 | 10 sets only blue.
    const uint8_t component = value & 31;
    if (value & 0x80) PPU.FixedBlue = component;
    if (value & 0x40) PPU.FixedGreen = component;
    if (value & 0x20) PPU.FixedRed = component;
}

// Write-twice latch: each write shifts the previous byte down and puts the new one on top.
inline uint16_t ShiftInScroll(uint16_t old, uint8_t value)
{
    // With old 0x1234, writing 0x56 gives 0x5612 and writing 0x78 next gives 0x7856, so low byte
    // then high byte leaves the full value.
    return static_cast<uint16_t>((old >> 8) | value << 8);
}
inline int16_t ShiftInMatrix(int16_t old, uint8_t value)
{
    // The mask stops a negative old value's sign bits from reaching the top byte: old -1 and a
    // write of 0x00 give 0x00FF.
    return static_cast<int16_t>(((old >> 8) & 0xFF) | value << 8);
}

} // namespace

void KorWritePictureRegister(uint8_t value, uint16_t address)
{
    // stored is the shadow byte itself, and changed is taken before it is overwritten at the end,
    // so each write compares against the one before it.
    uint8_t& stored = MemoryMap.RegisterShadow[address];
    const bool changed = value != stored;
    switch (address) {
    case 0x2100:
        if (changed) {
            // Flushing first lets the lines already passed draw with the old settings.
            KorFlushIfPending();
            WriteDisplayControl(value, stored);
        }
        break;
    case 0x2101:
        if (changed) {
            KorFlushIfPending();
            WriteObjectSelect(value);
        }
        break;
    // OAM and VRAM address, data, scroll and matrix writes act even when the byte repeats, since
    // repeating it still moves a latch or an address.
    case 0x2102: WriteOamAddressLow(value); break;
    case 0x2103: WriteOamAddressHigh(value); break;
    // Returns so the shadow store at the end does not run.
    case 0x2104: KorWriteOam(value); return; // stores the shadow itself
    case 0x2105:
        if (changed) {
            KorFlushIfPending();
            WriteScreenMode(value);
        }
        break;
    case 0x2106:
        if (changed) {
            KorFlushIfPending();
            WriteMosaic(value);
        }
        break;
    case 0x2107:
    case 0x2108:
    case 0x2109:
    case 0x210A:
        if (changed) {
            KorFlushIfPending();
            // Example: 0x21 gives shape 1 and map base 0x2000.
            LayerRegs& layer = PPU.Layers[address - 0x2107];
            layer.MapShape = value & 3;
            layer.MapAddr = static_cast<uint16_t>((value & 0x7C) << 8);
        }
        break;
    case 0x210B:
    case 0x210C:
        if (changed) {
            KorFlushIfPending();
            // $210B holds BG1 in the low nibble and BG2 in the high one, and $210C holds BG3 and
            // BG4; 0x31 on $210B gives 0x1000 and 0x3000.
            const int first = (address - 0x210B) * 2;
            PPU.Layers[first].CharAddr = static_cast<uint16_t>((value & 7) << 12);
            PPU.Layers[first + 1].CharAddr = static_cast<uint16_t>(((value >> 4) & 7) << 12);
        }
        break;
    case 0x210D:
    case 0x210F:
    case 0x2111:
    case 0x2113: {
        // (address - 0x210D) / 2 maps $210D, $210F, $2111 and $2113 to BG1-BG4; there is no flush
        // because KorCaptureLine takes the values line by line.
        LayerRegs& layer = PPU.Layers[(address - 0x210D) / 2];
        layer.ScrollX = ShiftInScroll(layer.ScrollX, value);
        break;
    }
    case 0x210E:
    case 0x2110:
    case 0x2112:
    case 0x2114: {
        LayerRegs& layer = PPU.Layers[(address - 0x210E) / 2];
        layer.ScrollY = ShiftInScroll(layer.ScrollY, value);
        break;
    }
    case 0x2115: WriteVramControl(value); break;
    case 0x2116:
        PPU.VramAddr = static_cast<uint16_t>((PPU.VramAddr & 0xFF00) | value);
        // A new address fills the read-ahead register from its remapped word.
        Render.VramPrefetchWord = KorRemapVramAddress(PPU.VramAddr);
        break;
    case 0x2117:
        PPU.VramAddr = static_cast<uint16_t>((PPU.VramAddr & 0x00FF) | value << 8);
        Render.VramPrefetchWord = KorRemapVramAddress(PPU.VramAddr);
        break;
    case 0x2118: KorWriteVramLow(value); break;
    case 0x2119: KorWriteVramHigh(value); break;
    case 0x211A:
        if (changed) {
            KorFlushIfPending();
            WriteMode7Settings(value);
        }
        break;
    case 0x211B:
        PPU.Mode7A = ShiftInMatrix(PPU.Mode7A, value);
        // Marks a product pending from the A and B values.
        PPU.MulPending = 1;
        break;
    case 0x211C:
        PPU.Mode7B = ShiftInMatrix(PPU.Mode7B, value);
        PPU.MulPending = 1;
        break;
    case 0x211D: PPU.Mode7C = ShiftInMatrix(PPU.Mode7C, value); break;
    case 0x211E: PPU.Mode7D = ShiftInMatrix(PPU.Mode7D, value); break;
    case 0x211F: PPU.Mode7X = ShiftInMatrix(PPU.Mode7X, value); break;
    case 0x2120: PPU.Mode7Y = ShiftInMatrix(PPU.Mode7Y, value); break;
    case 0x2121:
        // Restarts the CGRAM write and read byte order at the low byte.
        PPU.CgramHighNext = 0;
        PPU.CgramReadHigh = 0;
        PPU.CgramAddr = value;
        break;
    case 0x2122: KorWriteCgram(value); break;
    case 0x2123:
    case 0x2124:
    case 0x2125:
        if (changed) {
            KorFlushIfPending();
            WriteWindowEnables((address - 0x2123) * 2, value);
        }
        break;
    case 0x2126:
    case 0x2127:
    case 0x2128:
    case 0x2129:
        if (changed) {
            KorFlushIfPending();
            WriteWindowEdge(address, value);
        }
        break;
    case 0x212A:
        if (changed) {
            KorFlushIfPending();
            for (int bg = 0; bg < 4; bg++)
                PPU.WinLogic[bg] = (value >> (2 * bg)) & 3;
            PPU.WindowsDirty = 1;
        }
        break;
    case 0x212B:
        if (changed) {
            KorFlushIfPending();
            PPU.WinLogic[AREA_SPRITES] = value & 3;
            PPU.WinLogic[AREA_COLOUR] = (value >> 2) & 3;
            PPU.WindowsDirty = 1;
        }
        break;
    case 0x212C:
    case 0x212D:
    case 0x212E:
    case 0x212F:
    case 0x2130:
        // The renderer reads these from the shadow.
        if (changed) {
            // The flush runs before stored is updated at the end, so the waiting lines see the old
            // byte.
            KorFlushIfPending();
            PPU.WindowsDirty = 1;
        }
        break;
    case 0x2131:
        // The renderer also reads $2131 from the shadow at flush time, so a flush is all it needs.
        if (changed) KorFlushIfPending();
        break;
    case 0x2132:
        if (changed) {
            KorFlushIfPending();
            WriteFixedColour(value);
        }
        break;
    case 0x2133:
        // Bit 2 picks 239 or 224 lines; KorStartFrame takes this as the output height at the next
        // frame start, so no flush is done.
        if (changed) PPU.VisibleLines = (value & 4) ? 239 : 224;
        break;
    default: break;
    }
    // Every case except $2104 ends here.
    stored = value;
}
