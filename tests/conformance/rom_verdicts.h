// Reading the verdicts of self-checking test cartridges: text in the BG tile map (tile number =
// ASCII code) and the self-loop a finished test ends in.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/cpu/cpu.h"
#include "core/io/controllers.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"

// Tile numbers of `count` map words from VRAM word `word`, as text.
inline std::string MapText(uint32_t word, uint32_t count)
{
    std::string text;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t tile = MemoryMap.VideoRam[((word + i) * 2) & 0xFFFF];
        text += (tile >= 0x20 && tile < 0x7F) ? static_cast<char>(tile) : ' ';
    }
    return text;
}

// Controller 1 plugged in with no button held; nothing in the other ports.
inline uint32_t IdlePad(int pad) { return pad == 0 ? static_cast<uint32_t>(PAD_CONNECTED) : 0u; }

// The program jumps to itself: JMP abs, BRA -2 or BRL -3 at the program counter.
inline bool InSelfLoop()
{
    const uint8_t* op = CPU.PC;
    const uint16_t pc = CpuRegs.PC & 0xFFFF;
    return (op[0] == 0x4C && (op[1] | op[2] << 8) == pc) || (op[0] == 0x80 && op[1] == 0xFE) ||
           (op[0] == 0x82 && op[1] == 0xFD && op[2] == 0xFF);
}

inline int CountOf(const std::string& text, const std::string& word)
{
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        count++;
    return count;
}

// A krom program's verdict: "PASS"/"FAIL" rows in the BG1 map at VRAM words $7C00-$7FFF.
struct KromVerdict {
    bool Loaded = false;
    bool Ended = false;
    int Passes = 0;
    int Fails = 0;
    std::string Screen;

    bool Passed() const { return Ended && Fails == 0 && Passes >= 1; }
};

// Reads the screen after a frame; true once the program is done: a failure stops it, else it ends
// in its self-loop.
inline bool ReadKromScreen(KromVerdict& verdict)
{
    verdict.Screen = MapText(0x7C00, 0x400);
    verdict.Fails = CountOf(verdict.Screen, "FAIL");
    verdict.Passes = CountOf(verdict.Screen, "PASS");
    if (verdict.Fails) return true;
    verdict.Ended = InSelfLoop();
    return verdict.Ended;
}

// Calls runFrame() for up to maxFrames frames, reading the screen after each, until the program is
// done.
template <typename RunFrame> void RunToKromVerdict(KromVerdict& verdict, int maxFrames, RunFrame&& runFrame)
{
    for (int frame = 0; frame < maxFrames; frame++) {
        runFrame();
        if (ReadKromScreen(verdict)) break;
    }
}

// Rows of the tile map with text on them.
inline std::string ScreenRows(const std::string& screen)
{
    std::string rows;
    for (size_t row = 0; row + 32 <= screen.size(); row += 32) {
        const std::string line = screen.substr(row, 32);
        if (line.find_first_not_of(' ') != std::string::npos) rows += line + "\n";
    }
    return rows;
}

// The first screen row with a FAIL on it, without the blanks around it.
inline std::string FailRow(const std::string& screen)
{
    const size_t at = screen.find("FAIL");
    if (at == std::string::npos) return "";
    const std::string row = screen.substr(at / 32 * 32, 32);
    const size_t first = row.find_first_not_of(' ');
    return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// A krom program that must pass: it ends, with no FAIL and at least one PASS on its screen.
inline void ExpectKromPassed(const std::string& name, const KromVerdict& verdict)
{
    EXPECT_TRUE(verdict.Ended) << name << " did not reach its end\n" << ScreenRows(verdict.Screen);
    EXPECT_EQ(verdict.Fails, 0) << name << "\n" << ScreenRows(verdict.Screen);
    EXPECT_GE(verdict.Passes, 1) << name << "\n" << ScreenRows(verdict.Screen);
}
