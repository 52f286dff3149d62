// Runs the outside SPC700 single-instruction vectors (256 opcodes x 1,000 cases) on a flat 64 KB
// RAM with the I/O registers, timers and boot-ROM overlay switched off. Registers, flags and every
// listed RAM byte are compared; cycles are not. A case that fails only through one of the
// deliberate departures listed below is counted as explained; any other failure fails the test.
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
#include "tests/support/test_support.h"

namespace {

struct VectorState {
    uint32_t Pc = 0, A = 0, X = 0, Y = 0, Sp = 0, Psw = 0;
    std::vector<std::pair<uint16_t, uint8_t>> Ram;
};

struct VectorCase {
    std::string Name;
    VectorState Initial, Final;
};

// What the emulator left behind, and where it differs from the expected state.
struct Outcome {
    VectorState Got;
    bool RegistersDiffer = false; // A, X, Y, SP or PC
    uint32_t PswDifference = 0;   // XOR of the status words
    bool RamDiffers = false;
    uint32_t RamBitsDiffering = 0; // OR of the XORs of all differing RAM bytes
    // Which registers differ.
    bool PcDiffers = false, ADiffers = false, XDiffers = false, YDiffers = false, SpDiffers = false;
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
        cases.push_back(std::move(vectorCase));
    }
    return cases;
}

uint8_t OpcodeOf(const VectorCase& c) { return uint8_t(std::strtoul(c.Name.c_str(), nullptr, 16)); }

uint8_t InitialByte(const VectorCase& c, uint32_t address)
{
    for (const auto& [at, value] : c.Initial.Ram)
        if (at == (address & 0xFFFF)) return value;
    return 0;
}

bool OnlyPswDiffers(const Outcome& o, uint32_t bits)
{
    return !o.RegistersDiffer && !o.RamDiffers && o.PswDifference && !(o.PswDifference & ~bits);
}

// Nothing but A, Y, the status word and RAM differs (results of a computation, not of control).
bool OnlyResultsDiffer(const Outcome& o) { return !o.PcDiffers && !o.XDiffers && !o.SpDiffers; }

bool IsOneOf(uint8_t opcode, std::initializer_list<uint8_t> opcodes)
{
    for (uint8_t candidate : opcodes)
        if (candidate == opcode) return true;
    return false;
}

// The deliberate departures of this SPC700 from the real chip.
struct Departure {
    const char* Name;
    const char* Reason;
    bool (*Explains)(const VectorCase&, const Outcome&);
};

const Departure Departures[] = {
    {"split N/Z flags",
     "N and Z live in one result byte, so a status word with both set reads back with Z clear "
     "(and a branch on Z sees it clear)",
     [](const VectorCase& c, const Outcome& o) {
         if ((c.Initial.Psw & 0x82) != 0x82 && (c.Final.Psw & 0x82) != 0x82) return false;
         uint8_t op = OpcodeOf(c);
         if (IsOneOf(op, {0xF0, 0xD0})) // BEQ, BNE: the branch goes the other way
             return !o.ADiffers && !o.XDiffers && !o.YDiffers && !o.SpDiffers && !o.RamDiffers;
         // PUSH PSW and BRK push the word with Z clear; BRK's own vector departure may add a PC.
         bool pushesPsw = IsOneOf(op, {0x0D, 0x0F});
         bool ramFine = !o.RamDiffers || (pushesPsw && !(o.RamBitsDiffering & ~0x02u));
         bool registersFine =
             !o.RegistersDiffer || (op == 0x0F && !o.ADiffers && !o.XDiffers && !o.YDiffers && !o.SpDiffers);
         return ramFine && registersFine && !(o.PswDifference & ~0x02u);
     }},
    {"half carry not computed", "ADC, SBC and ADDW clear H, SUBW derives it from bit 7, DIV leaves it alone",
     [](const VectorCase& c, const Outcome& o) {
         uint8_t op = OpcodeOf(c);
         bool adcSbc = (op >> 4) >= 8 && (op >> 4) <= 0xB && (op & 15) >= 4 && (op & 15) <= 9;
         return (adcSbc || IsOneOf(op, {0x7A, 0x9A, 0x9E})) && OnlyPswDiffers(o, 0x08);
     }},
    {"decimal adjust without carry or H",
     "DAA and DAS look at neither carry nor H and correct both nibbles alike",
     [](const VectorCase& c, const Outcome& o) {
         return IsOneOf(OpcodeOf(c), {0xDF, 0xBE}) && OnlyResultsDiffer(o) && !o.YDiffers && !o.RamDiffers;
     }},
    {"DIV quotient above 255",
     "DIV truncates a quotient that does not fit in 8 bits (and gives A = Y = $FF for X = 0)",
     [](const VectorCase& c, const Outcome& o) {
         return OpcodeOf(c) == 0x9E && c.Initial.Y >= c.Initial.X && OnlyResultsDiffer(o) && !o.RamDiffers;
     }},
    {"MUL zero flag from 16 bits",
     "MUL sets Z from the whole product like the other word instructions, not from Y alone",
     [](const VectorCase& c, const Outcome& o) { return OpcodeOf(c) == 0xCF && OnlyPswDiffers(o, 0x02); }},
    {"TSET1/TCLR1 flags from AND", "TSET1 and TCLR1 set N and Z from (byte AND A) instead of A - byte",
     [](const VectorCase& c, const Outcome& o) {
         return IsOneOf(OpcodeOf(c), {0x0E, 0x4E}) && OnlyPswDiffers(o, 0x82);
     }},
    {"BRK vector at $FFE0", "BRK jumps through the word at $FFE0 instead of $FFDE",
     [](const VectorCase& c, const Outcome& o) {
         return OpcodeOf(c) == 0x0F && !o.RamDiffers && !o.PswDifference && o.Got.Pc != c.Final.Pc;
     }},
    {"[dp]+Y pointer crossing the page",
     "the pointer of [dp]+Y at dp = $FF takes its high byte from the next page",
     [](const VectorCase& c, const Outcome& o) {
         return (OpcodeOf(c) & 0x1F) == 0x17 && InitialByte(c, c.Initial.Pc + 1) == 0xFF &&
                OnlyResultsDiffer(o);
     }},
    {"word stack wrap", "a word pushed or pulled across SP = 0 has its low byte at $00FF",
     [](const VectorCase& c, const Outcome& o) {
         uint8_t op = OpcodeOf(c);
         if (o.ADiffers || o.XDiffers || o.YDiffers) return false;
         bool pushesWord = (op & 15) == 1 || IsOneOf(op, {0x0F, 0x3F, 0x4F});
         return (pushesWord && c.Initial.Sp == 0) || (op == 0x6F && c.Initial.Sp == 0xFE) ||
                (op == 0x7F && c.Initial.Sp == 0xFD);
     }},
};
constexpr int DEPARTURE_COUNT = sizeof Departures / sizeof Departures[0];

Outcome RunCase(const VectorCase& c)
{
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

    Outcome o;
    o.Got.Pc = uint32_t(SpcCore.PcPtr - SpcRam);
    o.Got.A = uint32_t(SpcRegisters.RegA);
    o.Got.X = uint32_t(SpcRegisters.RegX);
    o.Got.Y = uint32_t(SpcRegisters.RegY);
    o.Got.Sp = uint32_t(SpcRegisters.RegSp);
    o.Got.Psw = KorSpcPackPsw();
    o.PcDiffers = o.Got.Pc != c.Final.Pc;
    o.ADiffers = o.Got.A != c.Final.A;
    o.XDiffers = o.Got.X != c.Final.X;
    o.YDiffers = o.Got.Y != c.Final.Y;
    o.SpDiffers = o.Got.Sp != c.Final.Sp;
    o.RegistersDiffer = o.PcDiffers || o.ADiffers || o.XDiffers || o.YDiffers || o.SpDiffers;
    o.PswDifference = o.Got.Psw ^ c.Final.Psw;
    for (const auto& [at, value] : c.Final.Ram)
        o.RamBitsDiffering |= uint32_t(SpcRam[at] ^ value);
    o.RamDiffers = o.RamBitsDiffering != 0;
    // Leave the memory clean for the next case.
    for (const auto& [at, value] : c.Initial.Ram)
        SpcRam[at] = 0;
    for (const auto& [at, value] : c.Final.Ram)
        SpcRam[at] = 0;
    return o;
}

std::string Describe(const VectorCase& c, const Outcome& o)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s: got pc=%04X a=%02X x=%02X y=%02X sp=%02X psw=%02X, want pc=%04X a=%02X x=%02X y=%02X "
                  "sp=%02X psw=%02X%s",
                  c.Name.c_str(), o.Got.Pc, o.Got.A, o.Got.X, o.Got.Y, o.Got.Sp, o.Got.Psw, c.Final.Pc,
                  c.Final.A, c.Final.X, c.Final.Y, c.Final.Sp, c.Final.Psw,
                  o.RamDiffers ? ", RAM differs" : "");
    return line;
}

struct Totals {
    int Passed = 0;
    int Failed = 0;
    int Explained[DEPARTURE_COUNT] = {};
};
Totals AllOpcodes;

class Spc700Vectors : public ::testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite()
    {
        StartCoreForTest(1);
        SpcFlatRam = true;
        EmuSettings.IdleLoopSkip = 0;
        std::memset(SpcRam, 0, SPC_RAM_BYTES);
    }
    static void TearDownTestSuite()
    {
        SpcFlatRam = false;
        int explained = 0;
        for (int k = 0; k < DEPARTURE_COUNT; k++)
            explained += AllOpcodes.Explained[k];
        if (AllOpcodes.Passed + explained + AllOpcodes.Failed == 0) return;
        std::printf("SPC700 vectors: %d passed, %d explained by departures, %d failed\n", AllOpcodes.Passed,
                    explained, AllOpcodes.Failed);
        for (int k = 0; k < DEPARTURE_COUNT; k++)
            if (AllOpcodes.Explained[k])
                std::printf("  %6d  %s: %s\n", AllOpcodes.Explained[k], Departures[k].Name,
                            Departures[k].Reason);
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
    for (size_t index = 0; index < cases.size(); index++) {
        const VectorCase& c = cases[index];
        Outcome o = RunCase(c);
        if (!o.RegistersDiffer && !o.PswDifference && !o.RamDiffers) {
            AllOpcodes.Passed++;
            continue;
        }
        int departure = 0;
        while (departure < DEPARTURE_COUNT && !Departures[departure].Explains(c, o))
            departure++;
        if (departure < DEPARTURE_COUNT) {
            AllOpcodes.Explained[departure]++;
            continue;
        }
        AllOpcodes.Failed++;
        if (reported++ < 5) ADD_FAILURE() << Describe(c, o);
    }
    EXPECT_EQ(reported, 0) << reported << " unexplained failures for opcode " << file;
}

INSTANTIATE_TEST_SUITE_P(AllOpcodes, Spc700Vectors, ::testing::Range(0, 256),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "op%02X", info.param);
                             return std::string(name);
                         });

} // namespace
