// Shared by the freeze-file tests: run one of our test cartridges, take the machine's memories, and
// take freeze files apart into blocks (and put them back together) to damage them on purpose.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "core/cartridge/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/freeze.h"
#include "core/picture/frame_buffer.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "shell/game_files.h"
#include "shell/headless/headless_audio.h"
#include "tests/support/gzip_stream.h"
#include "tests/support/test_support.h"

using Bytes = std::vector<uint8_t>;

// The first `length` bytes of `data` (all of it when shorter).
inline Bytes Cut(const Bytes& data, size_t length)
{
    // Caps the end at the vector's size, so cutting a 10-byte vector to 4 gives its first 4 bytes
    // and cutting it to 20 gives all 10 without reading past the end.
    return Bytes(data.begin(), data.begin() + std::min(length, data.size()));
}

// `a` is taken by value, so appending to it leaves the caller's left operand unchanged; the field
// cases use this to join expected bytes with a run of filler zeros, such as Bytes{0,0,0,9} +
// Bytes(580, 0).
inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a position must bring back exactly.
struct MachineSnapshot {
    // Whole byte copies of each memory, compared with == in ExpectSameMachine.
    Bytes Frame, WorkRam, VideoRam, BatteryRam, SoundRam, DspRegs;
    // Each register is held as uint32_t, so every one is compared with the same EXPECT_EQ whatever
    // its width in CpuRegs.
    uint32_t PC, PB, P, A, X, Y, S, D, DB;
    uint32_t ScanLine;
    int32_t CycleCount;
};

// Copies the core's global state at this instant, so one snapshot taken before a save can be
// checked against one taken after a load; the DSP registers are a fixed 128 bytes and PC is read
// through KorPcOffset(CPU), not from CpuRegs.PC.
inline MachineSnapshot TakeSnapshot()
{
    MachineSnapshot s;
    const auto* frame = reinterpret_cast<const uint8_t*>(FrameBuffer);
    s.Frame.assign(frame, frame + sizeof(FrameBuffer));
    s.WorkRam.assign(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES);
    s.VideoRam.assign(MemoryMap.VideoRam, MemoryMap.VideoRam + VIDEO_RAM_BYTES);
    s.BatteryRam.assign(MemoryMap.BatteryRam, MemoryMap.BatteryRam + BATTERY_RAM_BYTES);
    s.SoundRam.assign(SpcRam, SpcRam + SPC_RAM_BYTES);
    s.DspRegs.assign(APU.DspRegs, APU.DspRegs + 128);
    s.PC = KorPcOffset(CPU);
    s.PB = CpuRegs.PB, s.P = CpuRegs.P, s.A = CpuRegs.A, s.X = CpuRegs.X, s.Y = CpuRegs.Y;
    s.S = CpuRegs.S, s.D = CpuRegs.D, s.DB = CpuRegs.DB;
    s.ScanLine = CPU.ScanLine;
    s.CycleCount = CPU.CycleCount;
    return s;
}

// Compares without printing 100 KB buffers.
inline void ExpectSameMachine(const MachineSnapshot& a, const MachineSnapshot& b)
{
    // Every check is EXPECT rather than ASSERT, so one run reports each part that differs instead
    // of stopping at the first.
    EXPECT_TRUE(a.Frame == b.Frame) << "frame buffer differs";
    EXPECT_TRUE(a.WorkRam == b.WorkRam) << "work RAM differs";
    EXPECT_TRUE(a.VideoRam == b.VideoRam) << "video RAM differs";
    EXPECT_TRUE(a.BatteryRam == b.BatteryRam) << "battery RAM differs";
    EXPECT_TRUE(a.SoundRam == b.SoundRam) << "sound RAM differs";
    EXPECT_TRUE(a.DspRegs == b.DspRegs) << "DSP registers differ";
    EXPECT_EQ(a.PC, b.PC);
    EXPECT_EQ(a.PB, b.PB);
    EXPECT_EQ(a.P, b.P);
    EXPECT_EQ(a.A, b.A);
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.Y, b.Y);
    EXPECT_EQ(a.S, b.S);
    EXPECT_EQ(a.D, b.D);
    EXPECT_EQ(a.DB, b.DB);
    EXPECT_EQ(a.ScanLine, b.ScanLine);
    EXPECT_EQ(a.CycleCount, b.CycleCount);
}

// A block of a freeze file as it stands in the (uncompressed) stream.
struct FreezeBlock {
    // Tag holds the three characters before the first ':' of the 11-byte block header, and Data
    // holds exactly the declared number of bytes that follow it.
    std::string Tag;
    Bytes Data;
};

// The 14-byte header line and the blocks; parsing stops at the first header that does not read.
struct FreezeImage {
    // The first 14 bytes of the stream, kept verbatim so Build writes them back unchanged.
    std::string Header;
    std::vector<FreezeBlock> Blocks;

    // Returns the first block with this tag, or nullptr when none matches; the pointer is into
    // Blocks, so adding blocks afterwards can leave it dangling.
    FreezeBlock* Find(const std::string& tag)
    {
        for (FreezeBlock& b : Blocks)
            if (b.Tag == tag) return &b;
        return nullptr;
    }
    Bytes Build() const
    {
        Bytes out(Header.begin(), Header.end());
        for (const FreezeBlock& b : Blocks) {
            char header[16];
            // With a 3-character tag and a size under 1000000, the header is "TAG:%06zu:", which
            // is 3+1+6+1 = 11 bytes, e.g. "CPU:000072:". Only those 11 bytes are copied, so a
            // longer tag or size loses its tail and the result no longer parses the same way.
            std::snprintf(header, sizeof header, "%s:%06zu:", b.Tag.c_str(), b.Data.size());
            out.insert(out.end(), header, header + 11);
            out.insert(out.end(), b.Data.begin(), b.Data.end());
        }
        return out;
    }
};

inline FreezeImage ParseFreeze(const Bytes& raw)
{
    FreezeImage image;
    // A stream shorter than the 14-byte header gives an image with an empty Header and no blocks.
    if (raw.size() < 14) return image;
    image.Header.assign(raw.begin(), raw.begin() + 14);
    size_t at = 14;
    // A block header needs 11 bytes: the tag at at..at+2 and six length digits at at+4..at+9. The
    // separators at at+3 and at+10 are not checked.
    while (at + 11 <= raw.size()) {
        const std::string tag(raw.begin() + at, raw.begin() + at + 3);
        const size_t length = std::stoul(std::string(raw.begin() + at + 4, raw.begin() + at + 10));
        at += 11;
        // When a declared length runs past the end, the partial block is dropped, so a cut file
        // parses to the whole blocks before the cut.
        if (at + length > raw.size()) break;
        image.Blocks.push_back({tag, Bytes(raw.begin() + at, raw.begin() + at + length)});
        at += length;
    }
    return image;
}

inline void WritePlain(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE fails the test and returns from this function only, so callers go on after a
    // failed open.
    ASSERT_NE(f, nullptr);
    // An empty vector skips the write and leaves an empty file.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline void WriteGzip(const std::string& path, const Bytes& bytes)
{
    // Writes the bytes as a gzip stream.
    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    if (!bytes.empty()) gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
}

// Big-endian field access inside a block.
inline uint32_t BigEndian(const Bytes& data, size_t offset, int bytes)
{
    // Most significant byte first: bytes 00 00 01 02 read with bytes = 4 give 0x102. at() throws
    // std::out_of_range past the end of the block, and widths above 4 lose their high bytes in the
    // uint32_t.
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++)
        v = v << 8 | data.at(offset + i);
    return v;
}
inline void PutBigEndian(Bytes& data, size_t offset, int bytes, uint32_t value)
{
    // Only the low `bytes` bytes of the value are written, high byte first: 0x01020304 with bytes
    // = 2 writes 03 04.
    for (int i = 0; i < bytes; i++)
        data.at(offset + i) = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

// The messages the core sends while a test runs.
struct Message {
    int Kind, Code;
    std::string Text;
};
// An inline variable, so every test file that includes this header shares one vector. SetUp clears
// it, and Load clears it again after the loader's own messages.
inline std::vector<Message> Messages;
inline void CollectMessage(int kind, int code, const char* text)
{
    // A null text is stored as an empty string, since building std::string from a null pointer is
    // undefined.
    Messages.push_back({kind, code, text ? text : ""});
}

class FreezeTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so after the call `pattern` holds the name of the
        // folder it made.
        char pattern[] = "/tmp/wrenplayer-freeze-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
        Messages.clear();
    }
    void TearDown() override
    {
        // Unhooks CollectMessage and clears the SA1 setting, which is global and which some tests
        // set after loading, so neither carries into the next test.
        KorResetPlatformHooks();
        EmuSettings.Sa1 = 0;
        std::filesystem::remove_all(Folder);
    }

    // Loads our cartridge `name` with sound emulation on or off; false when it is not built.
    bool Load(const char* name, int sound)
    {
        const std::string rom = TestRomPath(name);
        if (!FileExists(rom)) return false;
        // Order matters here: the core starts first, the hooks are reset and only then is Notify
        // set, so messages from the cartridge load reach Messages. ApuRunsAtReset is set before
        // KorLoadCartridge runs.
        StartCoreForTest(sound);
        KorResetPlatformHooks();
        Platform.Notify = CollectMessage;
        EmuSettings.ApuRunsAtReset = sound;
        // A failed load returns false with the core already started. Headless audio is started
        // only when sound is on, and only after the cartridge is in.
        if (!KorLoadCartridge(rom.c_str())) return false;
        if (sound) StartHeadlessAudio("");
        Messages.clear(); // the loader's notes on the cartridge
        return true;
    }
    static void Run(int frames)
    {
        // Emulates exactly `frames` frames; zero runs none.
        for (int f = 0; f < frames; f++)
            KorEmulateFrame();
    }
    std::string PathOf(const std::string& name) const { return Folder + "/" + name; }

    std::string Folder;
};

// GTEST_SKIP returns from the test body, and do/while(0) makes the macro a single statement.
// `name` is pasted by string-literal concatenation, so it must be a literal.
#define REQUIRE_ROM(name)                                                                                    \
    do {                                                                                                     \
        if (!FileExists(TestRomPath(name))) GTEST_SKIP() << "the test cartridge " name " is not built";      \
    } while (0)
