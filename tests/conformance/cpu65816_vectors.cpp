// The outside single-instruction vectors of the 65c816 (testdata/cpu65816): each vector runs one
// instruction on the flat 16 MB test memory and compares the registers, the flags and every listed
// RAM byte (not the cycles). Every vector must pass: this CPU keeps no departure from the chip that
// these vectors can see.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <iostream>
#include <string>
#include <vector>

#include "core/cpu/cpu.h"
#include "core/settings.h"
#include "tests/support/flat_memory.h"
#include "tests/support/test_support.h"

namespace {

using nlohmann::json;

struct MachineState {
    uint32_t Pc, S, P, A, X, Y, Db, D, Pb, E;
    std::vector<std::pair<uint32_t, uint8_t>> Ram;
};

MachineState StateFrom(const json& j)
{
    MachineState s;
    s.Pc = j["pc"];
    s.S = j["s"];
    s.P = j["p"];
    s.A = j["a"];
    s.X = j["x"];
    s.Y = j["y"];
    s.Db = j["dbr"];
    s.D = j["d"];
    s.Pb = j["pbr"];
    s.E = j["e"];
    for (const json& cell : j["ram"])
        s.Ram.emplace_back(cell[0].get<uint32_t>() & 0xFFFFFF, cell[1].get<uint8_t>());
    return s;
}

// What one run produced, in the vector's terms.
struct Outcome {
    MachineState Registers;
    std::vector<uint8_t> RamBytes; // at the expected state's RAM addresses
};

bool RegistersEqual(const MachineState& a, const MachineState& b)
{
    return a.Pc == b.Pc && a.S == b.S && a.P == b.P && a.A == b.A && a.X == b.X && a.Y == b.Y &&
           a.Db == b.Db && a.D == b.D && a.Pb == b.Pb && a.E == b.E;
}

bool RamEqual(const Outcome& got, const MachineState& expected)
{
    for (size_t i = 0; i < expected.Ram.size(); i++)
        if (got.RamBytes[i] != expected.Ram[i].second) return false;
    return true;
}

struct Vector {
    MachineState Initial;
    MachineState Expected;
};

// ---- running one vector ----

class VectorRunner {
  public:
    VectorRunner()
    {
        StartCoreForTest();
        Memory = UseFlatMemory();
        EmuSettings.IdleLoopSkip = 0;
    }

    Outcome Run(const Vector& v)
    {
        for (const auto& [address, byte] : v.Initial.Ram)
            Memory[address] = byte;
        std::memset(&CPU, 0, sizeof CPU);
        CPU.NextEventCycle = 0x7FFFFFFF;
        const MachineState& in = v.Initial;
        CpuRegs.PC = in.Pc;
        CpuRegs.PB = in.Pb;
        CpuRegs.DB = in.Db;
        CpuRegs.P = static_cast<uint16_t>(in.P | (in.E ? STATUS_EMULATION : 0));
        CpuRegs.A = static_cast<uint16_t>(in.A);
        CpuRegs.X = static_cast<uint16_t>(in.X);
        CpuRegs.Y = static_cast<uint16_t>(in.Y);
        CpuRegs.D = static_cast<uint16_t>(in.D);
        // The chip keeps S in page 1 in emulation mode; the vectors' junk high bytes assume that.
        CpuRegs.S = static_cast<uint16_t>(in.E ? 0x100 | (in.S & 0xFF) : in.S);
        KorRebuildCpuDispatch();
        KorCpuStep(CpuRegs, CpuDispatch, CPU);
        KorPackStatus(CpuRegs, CpuDispatch);

        Outcome out;
        MachineState& r = out.Registers;
        r.Pc = KorPcOffset(CPU);
        r.S = CpuRegs.S;
        r.P = CpuRegs.P & 0xFF;
        r.A = CpuRegs.A;
        r.X = CpuRegs.X;
        r.Y = CpuRegs.Y;
        r.Db = CpuRegs.DB;
        r.D = CpuRegs.D;
        r.Pb = CpuRegs.PB;
        r.E = (CpuRegs.P >> 8) & 1;
        for (const auto& [address, byte] : v.Expected.Ram)
            out.RamBytes.push_back(Memory[address]);
        // Leave the memory as it was for the next vector.
        for (const auto& [address, byte] : v.Initial.Ram)
            Memory[address] = 0;
        for (const auto& [address, byte] : v.Expected.Ram)
            Memory[address] = 0;
        return out;
    }

  private:
    uint8_t* Memory;
};

std::string ReadGzip(const std::string& path)
{
    std::string text;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return text;
    char buffer[1 << 16];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    gzclose(file);
    return text;
}

// The text of the array cut after its first `count` vectors (each starts with its "name" key), so
// that a short run does not parse the whole file.
std::string FirstVectors(std::string text, size_t count)
{
    size_t position = 0;
    for (size_t i = 0; i <= count; i++) {
        position = text.find("{\"name\"", position + 1);
        if (position == std::string::npos) return text;
    }
    const size_t comma = text.rfind(',', position);
    if (comma == std::string::npos) return text;
    text.resize(comma);
    text += ']';
    return text;
}

std::vector<std::string> VectorFiles(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".json.gz") == 0) names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Describe(const Vector& v, const Outcome& got, const std::string& name)
{
    char line[512];
    const MachineState& e = v.Expected;
    const MachineState& g = got.Registers;
    std::snprintf(line, sizeof line,
                  "%s: expected pc=%04X s=%04X p=%02X a=%04X x=%04X y=%04X db=%02X d=%04X pb=%02X e=%u, "
                  "got pc=%04X s=%04X p=%02X a=%04X x=%04X y=%04X db=%02X d=%04X pb=%02X e=%u%s",
                  name.c_str(), e.Pc, e.S, e.P, e.A, e.X, e.Y, e.Db, e.D, e.Pb, e.E, g.Pc, g.S, g.P, g.A, g.X,
                  g.Y, g.Db, g.D, g.Pb, g.E, RamEqual(got, e) ? "" : " (RAM differs)");
    return line;
}

} // namespace

TEST(Cpu65816Vectors, MatchTheChip)
{
    REQUIRE_TESTDATA();
    const std::string dir = TestDataDir() + "/cpu65816";
    const std::vector<std::string> files = VectorFiles(dir);
    ASSERT_FALSE(files.empty()) << "no vector files in " << dir;
    // The sanitizer build runs a deterministic share of each file to keep its run time modest.
    const char* sanitized = std::getenv("WRENPLAYER_SANITIZED");
    const size_t perFileLimit = sanitized && std::strcmp(sanitized, "1") == 0 ? 250 : SIZE_MAX;

    VectorRunner runner;
    size_t passed = 0, run = 0;
    std::vector<std::string> failures;
    for (const std::string& fileName : files) {
        const json vectors = json::parse(FirstVectors(ReadGzip(dir + "/" + fileName), perFileLimit));
        size_t index = 0;
        for (const json& test : vectors) {
            if (index++ >= perFileLimit) break;
            Vector v;
            v.Initial = StateFrom(test["initial"]);
            v.Expected = StateFrom(test["final"]);
            const Outcome got = runner.Run(v);
            run++;
            if (RegistersEqual(got.Registers, v.Expected) && RamEqual(got, v.Expected))
                passed++;
            else
                failures.push_back(Describe(v, got, test["name"].get<std::string>()));
        }
    }

    std::cout << "65c816 vectors: " << run << " run, " << passed << " passed\n";
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " vectors fail";
    for (size_t i = 0; i < failures.size() && i < 20; i++)
        ADD_FAILURE() << failures[i];
}
