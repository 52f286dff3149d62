// Saved positions. The file is one gzip stream: the header line "#!korvin:0001\n", the cartridge's
// file name, then the record blocks (through field tables) and the raw memories. Sound blocks are
// present only when sound emulation is on, SA-1 blocks only on SA-1 cartridges; the reader finds
// out by looking at the next block's tag.
//
// Loading reads and checks every block before anything in the machine changes, so a damaged,
// cut-short or foreign file fails without touching the game being played. Then the machine is
// reset and the blocks are applied in file order; a block shorter than its record only replaces the
// fields it holds, the rest keep their reset values.
#include "core/persist/freeze.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "core/coproc/c4_state.h"
#include "core/coproc/rtc4513.h"
#include "core/coproc/sdd1.h"
#include "core/coproc/spc7110.h"
#include "core/coproc/srtc.h"
#include "core/coproc/superfx_state.h"
#include "core/cpu/cpu.h"
#include "core/io/dma.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/file_layer.h"
#include "core/persist/freeze_c4.h"
#include "core/persist/freeze_cart_chips.h"
#include "core/persist/freeze_decompressors.h"
#include "core/persist/freeze_fields.h"
#include "core/persist/freeze_sa1.h"
#include "core/persist/freeze_sdsp.h"
#include "core/persist/freeze_smp.h"
#include "core/persist/freeze_stream.h"
#include "core/persist/freeze_superfx.h"
#include "core/persist/load_sequence.h"
#include "core/persist/old_freeze.h"
#include "core/persist/zsnes_import.h"
#include "core/picture/ppu.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "core/sound/sdsp.h"
#include "core/sound/smp_bus.h"

namespace {

constexpr uint32_t HEADER_LINE_BYTES = 14;
constexpr int STATE_NOT_FREEZE_FILE = -1;
constexpr int STATE_NEWER_VERSION = -2;

std::vector<MemoryBlock> MachineMemoryBlocks() { return KorMemoryBlocks(BATTERY_RAM_BYTES); }

bool KorWriteState(FreezeOutput& out)
{
    KorSetMute(1);
    if (EmuSettings.SRtc) KorSrtcSaveState();
    KorRtc4513SaveState();
    KorSaveVoiceHistory();

    char header[HEADER_LINE_BYTES + 1];
    std::snprintf(header, sizeof header, "%s:%04d\n", FREEZE_MAGIC, FREEZE_VERSION);
    bool ok = out.Write(header, HEADER_LINE_BYTES);

    const std::string& name = MemoryMap.RomFileName;
    ok = ok && KorWriteBlock(out, "NAM", reinterpret_cast<const uint8_t*>(name.c_str()),
                             static_cast<uint32_t>(name.size() + 1));
    ok = ok && KorWriteFields(out, &CPU, CpuFieldTable());
    ok = ok && KorWriteFields(out, &CpuRegs, RegFieldTable());
    ok = ok && KorWriteFields(out, &PPU, PpuFieldTable());
    ok = ok && KorWriteFields(out, DmaChannels, DmaFieldTable());
    for (const MemoryBlock& block : MachineMemoryBlocks())
        ok = ok && KorWriteBlock(out, block.Tag, block.Memory, block.Bytes);
    if (EmuSettings.SoundEmulation) {
        ok = ok && KorWriteFields(out, &APU, ApuFieldTable());
        ok = ok && KorWriteFields(out, &SpcRegisters, SpcRegFieldTable());
        ok = ok && KorWriteBlock(out, "ARA", SpcRam, SPC_RAM_BYTES);
        ok = ok && KorWriteFields(out, &DspState, DspFieldTable());
    }
    if (EmuSettings.Sa1) {
        KorCaptureSa1ForFreeze();
        ok = ok && KorWriteFields(out, &Sa1Freeze, Sa1FieldTable());
        ok = ok && KorWriteFields(out, &Sa1FreezeRegs, Sa1RegFieldTable());
    }
    if (EmuSettings.SuperFx) ok = ok && KorWriteFields(out, &Gsu, GsuFieldTable());
    if (EmuSettings.C4) ok = ok && KorWriteFields(out, &C4, C4FieldTable());
    ok = ok && KorWriteCartChipBlocks(out);
    if (EmuSettings.Sdd1) ok = ok && KorWriteFields(out, &Sdd1Decoder, Sdd1FieldTable());
    if (EmuSettings.Spc7110) ok = ok && KorWriteFields(out, &Spc7110State, Spc7110FieldTable());
    // Last, so that readers from before the bus-cycle sound CPU stop ahead of it.
    if (EmuSettings.SoundEmulation) ok = ok && KorWriteFields(out, &SmpBus, SmpFieldTable());
    // After it, the clocked DSP's block while that DSP runs.
    if (EmuSettings.SoundEmulation && SdspEnabled) {
        const std::vector<uint8_t> dsp = KorPackSdsp();
        ok = ok && KorWriteBlock(out, "SDP", dsp.data(), static_cast<uint32_t>(dsp.size()));
    }
    KorSetMute(0);
    return ok;
}

// Every block of a file, read and checked before the machine is touched.
struct StagedState {
    std::vector<uint8_t> Cpu, Regs, Ppu, Dma;
    std::vector<uint8_t> Memory[4]; // in the order of MachineMemoryBlocks
    bool HasSound = false;
    std::vector<uint8_t> Apu, SpcRegs, SpcRam, Dsp;
    bool HasSa1 = false;
    std::vector<uint8_t> Sa1, Sa1Regs;
    bool HasGsu = false;
    std::vector<uint8_t> GsuBlock;
    bool HasSmp = false;
    std::vector<uint8_t> Smp;
    bool HasSdsp = false;
    std::vector<uint8_t> Sdsp;
    bool HasC4 = false;
    std::vector<uint8_t> C4Block;
    CartChipStaged CartChips; // the NEC DSP and MSU-1 blocks
    bool HasSdd1 = false, HasSpc7110 = false;
    std::vector<uint8_t> Sdd1Block, Spc7110Block;
};

// The header line, the name check and every block; -1 or -2 on failure.
int KorReadState(FreezeInput& in, StagedState& staged)
{
    const int version = KorReadHeaderLine(in, FREEZE_MAGIC);
    if (version < 0) return STATE_NOT_FREEZE_FILE;
    if (version > FREEZE_VERSION) return STATE_NEWER_VERSION;
    if (!KorReadNameBlock(in)) return STATE_NOT_FREEZE_FILE;

    if (KorReadFields(in, CpuFieldTable(), staged.Cpu) != 1 ||
        KorReadFields(in, RegFieldTable(), staged.Regs) != 1 ||
        KorReadFields(in, PpuFieldTable(), staged.Ppu) != 1 ||
        KorReadFields(in, DmaFieldTable(), staged.Dma) != 1 ||
        !KorReadMemoryBlocks(in, MachineMemoryBlocks(), staged.Memory))
        return STATE_NOT_FREEZE_FILE;

    if (in.NextTagIs("APU")) {
        staged.HasSound = true;
        if (KorReadFields(in, ApuFieldTable(), staged.Apu) != 1 ||
            KorReadFields(in, SpcRegFieldTable(), staged.SpcRegs) != 1 ||
            KorReadBlock(in, "ARA", SPC_RAM_BYTES, staged.SpcRam) != 1 ||
            KorReadFields(in, DspFieldTable(), staged.Dsp) != 1)
            return STATE_NOT_FREEZE_FILE;
    }
    // The optional blocks at the end, each at most once, in any order.
    for (bool more = true; more;) {
        more = false;
        if (!staged.HasSa1 && in.NextTagIs("SA1")) {
            staged.HasSa1 = more = true;
            if (KorReadFields(in, Sa1FieldTable(), staged.Sa1) != 1 ||
                KorReadFields(in, Sa1RegFieldTable(), staged.Sa1Regs) != 1)
                return STATE_NOT_FREEZE_FILE;
        }
        if (!staged.HasGsu && in.NextTagIs("GSU")) {
            staged.HasGsu = more = true;
            if (KorReadFields(in, GsuFieldTable(), staged.GsuBlock) != 1) return STATE_NOT_FREEZE_FILE;
        }
        if (staged.HasSound && !staged.HasSdsp && in.NextTagIs("SDP")) {
            staged.HasSdsp = more = true;
            if (KorReadBlock(in, "SDP", KorSdspBlockBytes(), staged.Sdsp) != 1) return STATE_NOT_FREEZE_FILE;
        }
        if (staged.HasSound && !staged.HasSmp && in.NextTagIs("SMP")) {
            staged.HasSmp = more = true;
            if (KorReadFields(in, SmpFieldTable(), staged.Smp) != 1) return STATE_NOT_FREEZE_FILE;
        }
        if (!staged.HasC4 && in.NextTagIs("CX4")) {
            staged.HasC4 = more = true;
            if (KorReadFields(in, C4FieldTable(), staged.C4Block) != 1) return STATE_NOT_FREEZE_FILE;
        }
        const bool hadNec = staged.CartChips.HasNec, hadMsu = staged.CartChips.HasMsu;
        if (!KorReadCartChipBlocks(in, staged.CartChips)) return STATE_NOT_FREEZE_FILE;
        more = more || hadNec != staged.CartChips.HasNec || hadMsu != staged.CartChips.HasMsu;
        if (!staged.HasSdd1 && in.NextTagIs("SDD")) {
            staged.HasSdd1 = more = true;
            if (KorReadFields(in, Sdd1FieldTable(), staged.Sdd1Block) != 1) return STATE_NOT_FREEZE_FILE;
        }
        if (!staged.HasSpc7110 && in.NextTagIs("S71")) {
            staged.HasSpc7110 = more = true;
            if (KorReadFields(in, Spc7110FieldTable(), staged.Spc7110Block) != 1)
                return STATE_NOT_FREEZE_FILE;
        }
    }
    return 1;
}

// The record's current (reset) values, overlaid with the bytes the block holds.
void ApplyFields(void* record, const FieldTable& table, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> buffer(std::max(table.DeclaredBytes, KorPackedBytes(table)), 0);
    KorPackFields(record, table, buffer.data());
    std::memcpy(buffer.data(), data.data(), std::min<size_t>(data.size(), buffer.size()));
    KorUnpackFields(record, table, buffer.data());
}

bool ApplySound(const StagedState& staged)
{
    if (!staged.HasSound) return false;
    ApplyFields(&APU, ApuFieldTable(), staged.Apu);
    ApplyFields(&SpcRegisters, SpcRegFieldTable(), staged.SpcRegs);
    std::memcpy(SpcRam, staged.SpcRam.data(), std::min<size_t>(staged.SpcRam.size(), SPC_RAM_BYTES));
    ApplyFields(&DspState, DspFieldTable(), staged.Dsp);
    if (staged.HasSmp) ApplyFields(&SmpBus, SmpFieldTable(), staged.Smp);
    KorSmpAfterLoad();
    if (staged.HasSdsp)
        KorUnpackSdsp(staged.Sdsp);
    else
        KorSdspFromRegisters(APU.DspRegs);
    KorSetMute(0);
    return true;
}

void ApplyCoprocessors(const StagedState& staged)
{
    if (staged.HasSa1) {
        ApplyFields(&Sa1Freeze, Sa1FieldTable(), staged.Sa1);
        ApplyFields(&Sa1FreezeRegs, Sa1RegFieldTable(), staged.Sa1Regs);
        KorRestoreSa1FromFreeze();
    }
    // The window came back with the register shadow; the GSU's own values follow it.
    if (staged.HasGsu && EmuSettings.SuperFx) {
        ApplyFields(&Gsu, GsuFieldTable(), staged.GsuBlock);
        KorCheckLoadedGsu();
    }
    // Without the block (an older file) the chip stays as reset: idle.
    if (staged.HasC4 && EmuSettings.C4) {
        C4.HighLevelCyclesLeft = 0; // blocks of older writers end before it
        ApplyFields(&C4, C4FieldTable(), staged.C4Block);
    }
    KorApplyCartChipBlocks(staged.CartChips);
    if (staged.HasSdd1 && EmuSettings.Sdd1) {
        ApplyFields(&Sdd1Decoder, Sdd1FieldTable(), staged.Sdd1Block);
        KorSdd1DecoderCheckLoaded(Sdd1Decoder);
    }
    // Checked with the windows in KorSpc7110Restore after the load.
    if (staged.HasSpc7110 && EmuSettings.Spc7110)
        ApplyFields(&Spc7110State, Spc7110FieldTable(), staged.Spc7110Block);
}

void ApplyStagedState(const StagedState& staged)
{
    KorApplyLoadedParts({
        .Cpu =
            [&] {
                ApplyFields(&CPU, CpuFieldTable(), staged.Cpu);
                ApplyFields(&CpuRegs, RegFieldTable(), staged.Regs);
            },
        .Picture =
            [&] {
                ApplyFields(&PPU, PpuFieldTable(), staged.Ppu);
                ApplyFields(DmaChannels, DmaFieldTable(), staged.Dma);
            },
        .Memory = [&] { KorApplyMemoryBlocks(MachineMemoryBlocks(), staged.Memory); },
        .Sound = [&] { return ApplySound(staged); },
        .Coprocessors = [&] { ApplyCoprocessors(staged); },
    });
}

// A current-format file: read and checked whole, then applied; 1 on success.
int KorReadAndApplyState(FreezeInput& input)
{
    StagedState staged;
    const int result = KorReadState(input, staged);
    if (result == 1) {
        ApplyStagedState(staged);
        return 1;
    }
    if (result == STATE_NEWER_VERSION)
        KorNotify(NOTIFY_ERROR, MESSAGE_NEWER_FREEZE_VERSION,
                  "Incompatable Korvin freeze file format version");
    else
        KorNotify(NOTIFY_ERROR, MESSAGE_NOT_FREEZE_FILE, "File not in Korvin freeze format");
    return 0;
}

} // namespace

int KorSavePosition(const char* path)
{
    if (!path || !*path || !MemoryMap.WorkRam) return 0;
    // Written beside the target and renamed over it once complete.
    std::string temporary;
    const int fd = OpenReplacement(path, temporary, 0666);
    if (fd < 0) return 0;
    const int streamFd = dup(fd);
    gzFile out = streamFd >= 0 ? gzdopen(streamFd, "wb") : nullptr;
    if (!out && streamFd >= 0) close(streamFd);
    FreezeOutput output(out);
    errno = 0;
    bool ok = out != nullptr && KorWriteState(output);
    if (out) ok = gzclose(out) == Z_OK && ok;
    return FinishReplacement(fd, temporary, path, ok);
}

int KorLoadPositionFromFileBytes(const uint8_t* file, size_t bytes)
{
    if ((!file && bytes) || !MemoryMap.WorkRam) return 0;
    // Freeze files are gzip streams; plain ones are read as they are.
    std::vector<uint8_t> unpacked;
    const uint8_t* plain = file;
    size_t plainBytes = bytes;
    if (KorUnpackGzip(file, bytes, FREEZE_UNPACKED_LIMIT_BYTES, unpacked)) {
        plain = unpacked.data();
        plainBytes = unpacked.size();
    }
    // The old layout is tried first; a file in another layout fails its header check untouched.
    FreezeInput old(plain, plainBytes);
    if (KorReadOldState(old) == 1) return 1;
    // Then a ZSNES state (never compressed); one cut short fails below with the current format's
    // message.
    if (KorImportZsnesState(file, bytes) == 1) return 1;

    FreezeInput input(plain, plainBytes);
    return KorReadAndApplyState(input);
}

size_t KorSavePositionToMemory(uint8_t* memory, size_t capacity)
{
    if (!MemoryMap.WorkRam) return 0;
    FreezeOutput output(memory, memory ? capacity : 0);
    const bool ok = KorWriteState(output);
    return ok || !memory ? output.BytesWritten() : 0;
}

int KorLoadPositionFromMemory(const uint8_t* memory, size_t bytes)
{
    if (!memory || !MemoryMap.WorkRam) return 0;
    FreezeInput input(memory, bytes);
    return KorReadAndApplyState(input);
}
