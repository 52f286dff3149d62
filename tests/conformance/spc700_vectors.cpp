// Runs the outside SPC700 single-instruction vectors (256 opcodes x 1,000 cases) on a flat 64 KB
// RAM with the I/O registers, timers and boot-ROM overlay switched off, on both SPC700 cores.
// Registers, flags and every listed RAM byte are compared; for the bus-cycle core also every cycle
// (read, write or internal, its address, and the value where the vector gives one), for the
// instruction-level core the number of cycles it charged against the length of the vector's cycle
// list. Every case must pass.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/smp_bus.h"
#include "tests/support/test_support.h"

namespace {

struct VectorState {
    uint32_t Pc = 0, A = 0, X = 0, Y = 0, Sp = 0, Psw = 0;
    std::vector<std::pair<uint16_t, uint8_t>> Ram;
};

struct VectorCycle {
    int Address = -1; // -1: none given
    int Value = -1;
    char Kind = 'i'; // 'r', 'w' or 'i'
};

struct VectorCase {
    std::string Name;
    VectorState Initial, Final;
    std::vector<VectorCycle> Cycles;
};

// The cycles the bus-cycle core made in the current case.
std::vector<VectorCycle> SeenCycles;
void RecordCycle(uint32_t address, uint8_t value, char kind)
{
    VectorCycle cycle;
    cycle.Kind = kind;
    if (kind != 'i') {
        cycle.Address = int(address);
        cycle.Value = value;
    }
    SeenCycles.push_back(cycle);
}

// What the emulator left behind, and whether it differs from the expected state.
struct SpcOutcome {
    VectorState Got;
    bool RamDiffers = false;
    bool CyclesDiffer = false;
    size_t CyclesRun = 0;
    bool Differs = false;
};

bool ReadGzip(const std::string& path, std::string& text)
{
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return false;
    char chunk[1 << 16];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0)
        text.append(chunk, size_t(got));
    gzclose(file);
    return got == 0;
}

VectorState ParseState(const nlohmann::json& node)
{
    VectorState state;
    state.Pc = node.at("pc").get<uint32_t>() & 0xFFFF;
    state.A = node.at("a").get<uint32_t>() & 0xFF;
    state.X = node.at("x").get<uint32_t>() & 0xFF;
    state.Y = node.at("y").get<uint32_t>() & 0xFF;
    state.Sp = node.at("sp").get<uint32_t>() & 0xFF;
    state.Psw = node.at("psw").get<uint32_t>() & 0xFF;
    for (const auto& entry : node.at("ram"))
        state.Ram.emplace_back(uint16_t(entry[0].get<uint32_t>()), uint8_t(entry[1].get<uint32_t>()));
    return state;
}

// Reads the cases of one opcode file; with `limit` > 0 only the first `limit` are parsed.
std::vector<VectorCase> LoadCases(const std::string& path, int limit)
{
    std::string text;
    std::vector<VectorCase> cases;
    if (!ReadGzip(path, text)) return cases;
    if (limit > 0) {
        // Cut the array before the case after the last wanted one: "...},{"name":..." becomes "...}]".
        size_t at = 0;
        for (int found = 0; found <= limit && at != std::string::npos; found++)
            at = text.find("{\"name\"", at + 1);
        if (at != std::string::npos && at > 0) {
            text.resize(at - 1);
            text += ']';
        }
    }
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_array()) return cases;
    cases.reserve(document.size());
    for (const auto& node : document) {
        VectorCase vectorCase;
        vectorCase.Name = node.at("name").get<std::string>();
        vectorCase.Initial = ParseState(node.at("initial"));
        vectorCase.Final = ParseState(node.at("final"));
        for (const auto& entry : node.at("cycles")) {
            VectorCycle cycle;
            const std::string kind = entry[2].get<std::string>();
            cycle.Kind = kind == "read" ? 'r' : kind == "write" ? 'w' : 'i';
            if (!entry[0].is_null()) cycle.Address = entry[0].get<int>();
            if (!entry[1].is_null()) cycle.Value = entry[1].get<int>();
            vectorCase.Cycles.push_back(cycle);
        }
        cases.push_back(std::move(vectorCase));
    }
    return cases;
}

// Opcodes whose cycle count in the instruction-level core (the handheld's, kept as it is) differs
// from the chip's, as measured against the vectors; the count it charges is checked, so a change
// shows up here.
struct KnownCycleCount {
    int Opcode;
    size_t Charged;
    const char* Why;
};
constexpr KnownCycleCount INSTRUCTION_CORE_CYCLE_COUNTS[] = {
    {0xDA, 4, "MOVW dp,YA: the vectors (and fullsnes) list 5 cycles, the handheld core's table charges 4"},
};

size_t ExpectedInstructionCoreCycles(const VectorCase& c)
{
    const int opcode = int(std::strtol(c.Name.substr(0, 2).c_str(), nullptr, 16));
    for (const KnownCycleCount& known : INSTRUCTION_CORE_CYCLE_COUNTS)
        if (known.Opcode == opcode) return known.Charged;
    return c.Cycles.size();
}

// SLEEP and STOP halt for good: the vectors list the start of the endless halt, so the cycles of the
// instruction itself must begin that list.
bool SameCycles(const std::vector<VectorCycle>& want, const std::vector<VectorCycle>& got, bool halts)
{
    if (halts ? got.size() > want.size() : want.size() != got.size()) return false;
    for (size_t i = 0; i < got.size(); i++) {
        if (want[i].Kind != got[i].Kind) return false;
        if (want[i].Address >= 0 && want[i].Address != got[i].Address) return false;
        if (want[i].Value >= 0 && want[i].Value != got[i].Value) return false;
    }
    return true;
}

SpcOutcome RunCase(const VectorCase& c, bool busCycles)
{
    SpcBusCycles = busCycles;
    SmpBus.Halted = 0;
    SeenCycles.clear();
    SmpTrace = busCycles ? RecordCycle : nullptr;
    for (const auto& [at, value] : c.Initial.Ram)
        SpcRam[at] = value;
    SpcRegisters.RegA = int32_t(c.Initial.A);
    SpcRegisters.RegX = int32_t(c.Initial.X);
    SpcRegisters.RegY = int32_t(c.Initial.Y);
    SpcRegisters.RegSp = int32_t(c.Initial.Sp);
    KorSpcUnpackPsw(uint8_t(c.Initial.Psw));
    SpcCore.PcPtr = SpcRam + c.Initial.Pc;
    SpcCore.SpcRunning = 1;
    APU.ApuClock = 0;

    KorSpcStep();
    SmpTrace = nullptr;

    SpcOutcome o;
    const bool halts = c.Name.compare(0, 2, "EF") == 0 || c.Name.compare(0, 2, "FF") == 0;
    if (busCycles) {
        o.CyclesRun = SeenCycles.size();
        o.CyclesDiffer = !SameCycles(c.Cycles, SeenCycles, halts);
    } else {
        o.CyclesRun = size_t(APU.ApuClock / SpcCore.CycleUnit);
        o.CyclesDiffer =
            halts ? o.CyclesRun > c.Cycles.size() : o.CyclesRun != ExpectedInstructionCoreCycles(c);
    }
    o.Got.Pc = uint32_t(SpcCore.PcPtr - SpcRam);
    o.Got.A = uint32_t(SpcRegisters.RegA);
    o.Got.X = uint32_t(SpcRegisters.RegX);
    o.Got.Y = uint32_t(SpcRegisters.RegY);
    o.Got.Sp = uint32_t(SpcRegisters.RegSp);
    o.Got.Psw = KorSpcPackPsw();
    const VectorState& want = c.Final;
    for (const auto& [at, value] : want.Ram)
        o.RamDiffers |= SpcRam[at] != value;
    o.Differs = o.RamDiffers || o.Got.Pc != want.Pc || o.Got.A != want.A || o.Got.X != want.X ||
                o.Got.Y != want.Y || o.Got.Sp != want.Sp || o.Got.Psw != want.Psw || o.CyclesDiffer;
    // Leave the memory clean for the next case.
    for (const auto& [at, value] : c.Initial.Ram)
        SpcRam[at] = 0;
    for (const auto& [at, value] : c.Final.Ram)
        SpcRam[at] = 0;
    return o;
}

std::string Describe(const VectorCase& c, const SpcOutcome& o, bool busCycles)
{
    char line[320];
    std::snprintf(
        line, sizeof line,
        "%s, %s: got pc=%04X a=%02X x=%02X y=%02X sp=%02X psw=%02X, want pc=%04X a=%02X x=%02X y=%02X "
        "sp=%02X psw=%02X%s%s (%zu cycles, the vector lists %zu)",
        busCycles ? "bus-cycle core" : "instruction core", c.Name.c_str(), o.Got.Pc, o.Got.A, o.Got.X,
        o.Got.Y, o.Got.Sp, o.Got.Psw, c.Final.Pc, c.Final.A, c.Final.X, c.Final.Y, c.Final.Sp, c.Final.Psw,
        o.RamDiffers ? ", RAM differs" : "", o.CyclesDiffer ? ", cycles differ" : "", o.CyclesRun,
        c.Cycles.size());
    return line;
}

struct Totals {
    int Passed = 0;
    int Failed = 0;
};
Totals AllOpcodes;

class Spc700Vectors : public ::testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite()
    {
        StartCoreForTest(1);
        SpcCore.CycleUnit = SPC_DEFAULT_CYCLE_UNIT;
        KorSpcReset(); // builds the instruction-level core's cycle costs
        SpcFlatRam = true;
        EmuSettings.IdleLoopSkip = 0;
        std::memset(SpcRam, 0, SPC_RAM_BYTES);
    }
    static void TearDownTestSuite()
    {
        SpcFlatRam = false;
        SpcBusCycles = true;
        if (AllOpcodes.Passed + AllOpcodes.Failed == 0) return;
        std::printf("SPC700 vectors: %d passed, %d failed\n", AllOpcodes.Passed, AllOpcodes.Failed);
    }
};

TEST_P(Spc700Vectors, MatchesTheChip)
{
    REQUIRE_TESTDATA();
    char file[32];
    std::snprintf(file, sizeof file, "/spc700/%02x.json.gz", GetParam());
    // The sanitizer build runs this some twenty times slower (most of it parsing): there the first 125
    // cases of each opcode run (an eighth of the set, every opcode still covered).
    const char* sanitized = std::getenv("WRENPLAYER_SANITIZED");
    int limit = sanitized && *sanitized == '1' ? 125 : 0;
    std::vector<VectorCase> cases = LoadCases(TestDataDir() + file, limit);
    ASSERT_FALSE(cases.empty()) << "cannot read " << file;

    int reported = 0;
    for (const VectorCase& c : cases) {
        for (const bool busCycles : {false, true}) {
            const SpcOutcome o = RunCase(c, busCycles);
            if (!o.Differs) {
                AllOpcodes.Passed++;
                continue;
            }
            AllOpcodes.Failed++;
            if (reported++ < 5) ADD_FAILURE() << Describe(c, o, busCycles);
        }
    }
    EXPECT_EQ(reported, 0) << reported << " failures for opcode " << file;
}

INSTANTIATE_TEST_SUITE_P(AllOpcodes, Spc700Vectors, ::testing::Range(0, 256),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "op%02X", info.param);
                             return std::string(name);
                         });

} // namespace
