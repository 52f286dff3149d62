// Cartridge chips besides the classic ones: naming, program files, mapping and port routing.
//
// Hardware: the NEC chips show a data register (DR) and a status register (SR, its high byte) to
// the 65c816. DSP-n boards select SR with A14 in the $8000-$FFFF half ($30-$3F, or $20-$3F with the
// DSP-2/3's RAM boards), with A12 at $6000-$7FFF (HiROM boards) and with A14 below $6000 (the
// 2 MB LoROM board's $60-$6F). ST010/ST011 boards put DR at $60-$67:0000, SR at $0001 and the chip's
// 2K x 16-bit RAM at $68-$6F:0000-0FFF as 4K bytes, even addresses the low byte.
//
// Simplifications: the chip runs when the 65c816 touches it, for the time passed since the last
// touch at its own clock; at a data or status access it runs on until it waits for the 65c816
// (a jump to itself), so that results are ready as soon as a game looks. The ST010/ST011's RAM is
// not kept in the battery file.
#include "core/coproc/cart_chips.h"

#include <algorithm>
#include <cstring>

#include "core/cartridge/cartridge_info.h"
#include "core/cartridge/image_score.h"
#include "core/coproc/cart_media.h"
#include "core/coproc/dsp1.h"
#include "core/coproc/msu1.h"
#include "core/coproc/nec_dsp.h"
#include "core/coproc/obc1.h"
#include "core/cpu/cpu.h"
#include "core/settings.h"

CartChipsRecord CartChips;
std::string CartridgeLoadProblem;

namespace {

constexpr uint32_t TITLE_OFFSET = 0xC0;
constexpr uint32_t CHIP_SUBTYPE_OFFSET = 0xBF;
// Instructions a data or status access may run before the chip waits for the 65c816.
constexpr uint32_t RUN_UNTIL_WAIT_LIMIT = 1 << 16;

bool TitleHas(const MemoryMapRecord& memory, const char* text)
{
    const uint8_t* page = memory.RomImage + (memory.IsHiRom ? HIROM_HEADER_PAGE : LOROM_HEADER_PAGE);
    const char* title = reinterpret_cast<const char*>(page + TITLE_OFFSET);
    const size_t length = std::strlen(text);
    for (size_t at = 0; at + length <= 21; at++)
        if (std::memcmp(title + at, text, length) == 0) return true;
    return false;
}

// The DSP-n variant is not in the header: the known titles tell it.
NecProgram DspVariantByTitle(const MemoryMapRecord& memory)
{
    if (TitleHas(memory, "DUNGEON MASTER")) return NecProgram::Dsp2;
    if (TitleHas(memory, "SD\xB6\xDE\xDD\xC0\xDE\xD1GX") || TitleHas(memory, "GUNDAM GX"))
        return NecProgram::Dsp3;
    if (TitleHas(memory, "TOP GEAR 3000") || TitleHas(memory, "TG3000")) return NecProgram::Dsp4;
    if (TitleHas(memory, "BALLZ")) return NecProgram::Dsp1B;
    return NecProgram::Dsp1;
}

NecProgram FindNecProgram(const MemoryMapRecord& memory)
{
    const uint8_t* page = memory.RomImage + (memory.IsHiRom ? HIROM_HEADER_PAGE : LOROM_HEADER_PAGE);
    if (EmuSettings.Dsp1) return DspVariantByTitle(memory);
    if (!memory.IsHiRom && memory.ChipTypeByte == 0xF6 && page[CHIP_SUBTYPE_OFFSET] == 0x01)
        return TitleHas(memory, "MORITA") ? NecProgram::St011 : NecProgram::St010;
    return NecProgram::None;
}

bool ReadFirmwareFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& where)
{
    return CartMedia.ReadFirmware && CartMedia.ReadFirmware(name.c_str(), bytes, where);
}

// The program from "<stem>.rom" or "<stem>.program.rom" + "<stem>.data.rom"; problems of files that
// exist but do not fit are added to `problems`.
bool LoadProgramFiles(const char* stem, NecModel model, NecFirmwareImage& image, std::string& problems)
{
    std::vector<uint8_t> bytes, data;
    std::string where, dataWhere, problem;
    const std::string combined = std::string(stem) + ".rom";
    if (ReadFirmwareFile(combined, bytes, where)) {
        if (KorParseNecFirmware(model, bytes, image, problem)) {
            CartChips.FirmwarePath = where;
            return true;
        }
        problems += " " + where + " " + problem + ".";
    }
    const std::string programName = std::string(stem) + ".program.rom";
    const std::string dataName = std::string(stem) + ".data.rom";
    if (ReadFirmwareFile(programName, bytes, where) && ReadFirmwareFile(dataName, data, dataWhere)) {
        if (KorParseNecFirmwarePair(model, bytes, data, image, problem)) {
            CartChips.FirmwarePath = where;
            return true;
        }
        problems += " " + where + " and " + dataWhere + " " + problem + ".";
    }
    return false;
}

std::string MissingProgramText(const NecProgramInfo& info)
{
    const std::string stem = info.FileStem;
    return "The " + std::string(info.ChipName) + " chip of this cartridge needs its program file: " + stem +
           ".rom (" + std::to_string(NecProgramFileBytes(info.Model) + NecDataFileBytes(info.Model)) +
           " bytes), or " + stem + ".program.rom (" + std::to_string(NecProgramFileBytes(info.Model)) +
           " bytes) with " + stem + ".data.rom (" + std::to_string(NecDataFileBytes(info.Model)) +
           " bytes), beside the cartridge or in the firmware folder.";
}

bool LoadNecProgram(NecProgram program)
{
    const NecProgramInfo& info = NecProgramInfoOf(program);
    NecFirmwareImage image;
    std::string problems;
    bool found = LoadProgramFiles(info.FileStem, info.Model, image, problems);
    // The two DSP-1 programs answer the same commands: either serves.
    if (!found && program == NecProgram::Dsp1) found = LoadProgramFiles("dsp1b", info.Model, image, problems);
    if (!found && program == NecProgram::Dsp1B) found = LoadProgramFiles("dsp1", info.Model, image, problems);
    if (found) {
        KorNecInstall(info.Model, image.Program.data(), static_cast<int>(image.Program.size()),
                      image.DataRom.data(), static_cast<int>(image.DataRom.size()),
                      info.MasterCyclesPerTenInstructions);
        return true;
    }
    // The DSP-1 has a high-level version of its commands.
    if (program == NecProgram::Dsp1 || program == NecProgram::Dsp1B) return true;
    CartridgeLoadProblem = MissingProgramText(info) + problems;
    return false;
}

void SetDeviceBlocks(int bank, int firstBlock, int lastBlock)
{
    for (int block = bank * 16 + firstBlock; block <= bank * 16 + lastBlock; block++) {
        MemoryMap.ReadMap[block] = MemoryMap.WriteMap[block] = MAP_DSP;
        MemoryMap.AccessCost[block] = 8;
        MemoryMap.BlockHoldsRam[block] = MemoryMap.BlockHoldsRom[block] = false;
    }
}

bool IsStatusAddress(uint16_t offset)
{
    if (offset >= 0x8000) return offset & 0x4000;
    if (offset >= 0x6000) return offset & 0x1000;
    return offset & 0x4000;
}

uint16_t& St01xRamWord(uint16_t offset) { return NecChip.Regs.Ram[(offset >> 1) & 0x7FF]; }

// The chip's own time up to now; at a port access it then runs on until it waits.
void CatchUp(bool untilWait)
{
    NecChipRecord& chip = NecChip;
    const uint32_t lines = CpuDispatch.LinesRun;
    const int64_t elapsed =
        static_cast<int64_t>(static_cast<uint32_t>(lines - chip.SyncLine)) * EmuSettings.CyclesPerLine +
        (CPU.CycleCount - chip.SyncCycle);
    chip.SyncLine = lines;
    chip.SyncCycle = CPU.CycleCount;
    // More than a frame apart (or a clock that went back): the chip has long been waiting.
    const int64_t frame = int64_t{EmuSettings.CyclesPerLine} * 313;
    const int64_t tenths = std::clamp<int64_t>(elapsed, 0, frame) * 10 + chip.TimeLeftTenths;
    const auto owed = static_cast<uint32_t>(tenths / chip.MasterCyclesPerTenInstructions);
    chip.TimeLeftTenths = static_cast<uint32_t>(tenths % chip.MasterCyclesPerTenInstructions);
    const uint32_t ran = KorNecRun(owed);
    if (ran < owed) {
        chip.TimeLeftTenths = 0;
        return;
    }
    if (untilWait) KorNecRun(RUN_UNTIL_WAIT_LIMIT);
}

} // namespace

void KorForgetCartridgeChips()
{
    CartChips = CartChipsRecord{};
    CartridgeLoadProblem.clear();
    KorNecDeactivate();
    KorMsu1Close();
}

bool KorFindCartridgeChips(MemoryMapRecord& memory)
{
    KorForgetCartridgeChips();
    CartChipsRecord& chips = CartChips;
    chips.Obc1 = !memory.IsHiRom && memory.ChipTypeByte == 0x25;
    chips.Program = FindNecProgram(memory);
    chips.St01x = chips.Program == NecProgram::St010 || chips.Program == NecProgram::St011;
    if (chips.Program != NecProgram::None) {
        if (!LoadNecProgram(chips.Program)) return false;
        chips.NecFromFirmware = NecChip.Active;
    }
    if (CartMedia.OpenSideFile) chips.Msu1 = KorMsu1Open(CartMedia.OpenSideFile(".msu"));
    return true;
}

void KorMapCartridgeChips(const MemoryMapRecord& memory)
{
    const CartChipsRecord& chips = CartChips;
    const bool dspOnRamBoard = chips.Program == NecProgram::Dsp2 || chips.Program == NecProgram::Dsp3;
    if (dspOnRamBoard && !memory.IsHiRom) {
        for (int bank = 0x20; bank < 0x40; bank++) {
            SetDeviceBlocks(bank, 8, 15);
            SetDeviceBlocks(bank + 0x80, 8, 15);
        }
    }
    if (chips.St01x) {
        for (int bank = 0x60; bank < 0x70; bank++) {
            SetDeviceBlocks(bank, 0, 7);
            SetDeviceBlocks(bank + 0x80, 0, 7);
        }
    }
    if (chips.Obc1) KorObc1Map();
}

std::string KorCartridgeTypeText(uint8_t chipTypeByte)
{
    std::string text = CartridgeContentsText(chipTypeByte);
    const CartChipsRecord& chips = CartChips;
    if (chips.Program != NecProgram::None) {
        const char* name = NecProgramInfoOf(chips.Program).ChipName;
        const size_t plus = text.rfind('+');
        if (chips.St01x || text.ends_with("DSP1"))
            text = (plus == std::string::npos ? text : text.substr(0, plus)) + "+" + name;
    }
    if (chips.Msu1) text += "+MSU-1";
    return text;
}

void KorResetCartridgeChips()
{
    if (CartChips.NecFromFirmware) {
        KorNecReset();
        KorSyncNecClock();
    }
    KorMsu1Reset();
}

void KorSyncNecClock()
{
    NecChip.SyncLine = CpuDispatch.LinesRun;
    NecChip.SyncCycle = CPU.CycleCount;
    NecChip.TimeLeftTenths = 0;
}

uint8_t KorCartChipRead(uint32_t address)
{
    const auto offset = static_cast<uint16_t>(address);
    if (CartChips.Obc1) return KorObc1Read(offset);
    if (!CartChips.NecFromFirmware) return KorDsp1GetByte(offset);
    if (CartChips.St01x) {
        if (((address >> 16) & 0x7F) >= 0x68) {
            CatchUp(false);
            const uint16_t word = St01xRamWord(offset);
            return static_cast<uint8_t>((offset & 1) ? word >> 8 : word);
        }
        CatchUp(true);
        return (offset & 1) ? KorNecReadStatus() : KorNecReadData();
    }
    CatchUp(true);
    return IsStatusAddress(offset) ? KorNecReadStatus() : KorNecReadData();
}

bool KorCartChipWrite(uint8_t value, uint32_t address)
{
    const auto offset = static_cast<uint16_t>(address);
    if (CartChips.Obc1) return KorObc1Write(value, offset);
    if (!CartChips.NecFromFirmware) {
        KorDsp1SetByte(value, offset);
        return false;
    }
    if (CartChips.St01x) {
        if (((address >> 16) & 0x7F) >= 0x68) {
            CatchUp(false);
            uint16_t& word = St01xRamWord(offset);
            word = (offset & 1) ? static_cast<uint16_t>((word & 0x00FF) | value << 8)
                                : static_cast<uint16_t>((word & 0xFF00) | value);
            return false;
        }
        CatchUp(true);
        if (!(offset & 1)) KorNecWriteData(value);
        return false;
    }
    CatchUp(true);
    if (!IsStatusAddress(offset)) KorNecWriteData(value);
    // The chip takes the byte at once: let it run to its next wait.
    CatchUp(true);
    return false;
}
