// The DSP-1 as the 65c816 sees it: the data port's protocol, the status byte, and the results of
// every command for inputs worked out by hand or from the formulas with ordinary doubles (cases are
// chosen away from integer boundaries so that the last bit of a library function cannot flip them).
#include "core/cartridge/layouts.h"
#include "core/coproc/dsp1.h"
#include "core/coproc/dsp1_state.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every address from $6000 to $6FFF and from $8000 to $BFFF in the table below acts as the data
// port, so the even address starts a byte pair and PORT + 1 completes it.
constexpr uint16_t PORT = 0x6000;       // data port as HiROM cartridges place it
constexpr uint16_t LOROM_PORT = 0x8000; // and as LoROM cartridges do

using Words = std::vector<uint16_t>;

// Tests that use this fixture talk to the chip through KorDsp1SetByte and KorDsp1GetByte alone,
// with no memory map. The helpers split each 16-bit word into a low byte at an even address and a
// high byte at the odd address after it.
class Dsp1Test : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The whole chip is zeroed, not only the port, because KorDsp1Reset keeps the attitude and
        // view (see ResetClearsOnlyThePort); without this, matrices from an earlier test would
        // change later results.
        Dsp1Chip = {};
        // Reset leaves the port waiting for a command byte, which every helper below assumes.
        KorDsp1Reset();
    }

    static void Command(uint8_t code, uint16_t at = PORT) { KorDsp1SetByte(code, at); }
    // The low byte must go first: an even byte starts a fresh parameter word and clears its high
    // byte, and the odd byte completes the word (see EvenBytesReplaceTheWholeParameterWord).
    static void Word(uint16_t value, uint16_t at = PORT)
    {
        KorDsp1SetByte(static_cast<uint8_t>(value), at);
        KorDsp1SetByte(static_cast<uint8_t>(value >> 8), at + 1);
    }
    // Reading the low byte does not move to the next result; the odd read returns the high byte
    // and advances, so the two reads must stay in this order.
    static uint16_t ReadWord(uint16_t at = PORT)
    {
        // The low byte is read into its own variable because the evaluation order of the operands
        // of | is unspecified, and reading the odd address first would advance past this word.
        const uint8_t low = KorDsp1GetByte(at);
        return static_cast<uint16_t>(low | (KorDsp1GetByte(at + 1) << 8));
    }
    // Reading past the last pending result gives $FFFF per word, so a short result list shows up
    // as trailing $FFFF words.
    static Words ReadWords(size_t count)
    {
        Words out;
        for (size_t i = 0; i < count; i++)
            out.push_back(ReadWord());
        return out;
    }
    // For commands with no results (the attitude setters), outWords is 0 and nothing is read back.
    static Words Run(uint8_t code, const Words& in, size_t outWords)
    {
        Command(code);
        for (uint16_t w : in)
            Word(w);
        return ReadWords(outWords);
    }
    static const Dsp1Port& Port() { return Dsp1Chip.Port; }
};

// Formats words as four uppercase hex digits, each followed by a space, for failure messages.
std::string Hex(const Words& words)
{
    std::string s;
    // Eight bytes hold "FFFF ", the longest output of one word, plus the terminating NUL.
    char buf[8];
    for (uint16_t w : words) {
        snprintf(buf, sizeof buf, "%04X ", w);
        s += buf;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Addresses

struct AddressCase {
    uint16_t Address;
    // True where the chip answers as the data port; every other address in the table reads as the
    // status byte $80.
    bool IsData;
};

class Dsp1Address : public Dsp1Test, public ::testing::WithParamInterface<AddressCase> {};

// Each address is read once with nothing pending, and then a Multiply is sent through it.
TEST_P(Dsp1Address, DataAddressesCarryTheProtocolAndOthersAreStatus)
{
    const AddressCase& c = GetParam();
    // With nothing pending, the data port reads $FF, while any status address reads $80.
    EXPECT_EQ(KorDsp1GetByte(c.Address), c.IsData ? 0xFF : 0x80) << std::hex << c.Address;

    // A Multiply written through the address pair only reaches the chip at data addresses.
    const uint16_t even = c.Address & 0xFFFE;
    Command(0x00, even);
    Word(0x4000, even);
    Word(0x4000, even);
    // The result is always read at PORT, so at a status address, where the writes went nowhere,
    // nothing is pending and the read gives $FFFF. At a data address, $4000 × $4000 = 2^28, and
    // shifting right by 15 gives $2000.
    EXPECT_EQ(ReadWord(), c.IsData ? 0x2000 : 0xFFFF) << std::hex << c.Address;
    // Both cases end up waiting: at data addresses because Multiply's two words completed, and at
    // status addresses because no command ever arrived.
    EXPECT_EQ(Port().WaitingForCommand, 1);
}

// Mirrors and edge addresses of both data windows are checked against status addresses just above
// them and against addresses below $6000.
INSTANTIATE_TEST_SUITE_P(Table, Dsp1Address,
                         ::testing::Values(AddressCase{0x6000, true}, AddressCase{0x6FFF, true},
                                           AddressCase{0x8000, true}, AddressCase{0xBFFF, true},
                                           AddressCase{0xA123, true}, AddressCase{0x7000, false},
                                           AddressCase{0x7FFF, false}, AddressCase{0xC000, false},
                                           AddressCase{0xFFFF, false}, AddressCase{0x5FFF, false},
                                           AddressCase{0x0000, false}, AddressCase{0x2000, false}));

// The cartridge layouts route the chip's banks to the port, word accesses as two byte accesses.
struct BusCase {
    const char* Name;
    MemoryLayout Layout;
    // Data and Status are 24-bit bus addresses, with the bank in the top byte.
    uint32_t Data;
    uint32_t Status;
};

// This suite does not use Dsp1Test; it builds a whole core so that accesses go through the
// cartridge layout.
class Dsp1Bus : public ::testing::TestWithParam<BusCase> {};

TEST_P(Dsp1Bus, WordAccessesReachThePort)
{
    const BusCase& c = GetParam();
    StartCoreForTest();
    LayoutOptions options;
    options.Dsp1 = true;
    KorBuildLayout(c.Layout, options);
    // The chip state is cleared here by hand because this suite has no Dsp1Test::SetUp.
    Dsp1Chip = {};
    KorDsp1Reset();
    EXPECT_EQ(KorReadByte(c.Status, CPU), 0x80);
    EXPECT_EQ(KorReadByte(c.Data, CPU), 0xFF);
    // The command byte goes through a byte write, and the two parameters through word writes.
    KorWriteByte(0x00, c.Data, CPU);
    KorWriteWord(0x4000, c.Data, CPU);
    KorWriteWord(0xC000, c.Data, CPU);
    // $4000 × $C000 is 16384 × −16384 = −2^28; shifting right by 15 gives −8192, which is $E000.
    EXPECT_EQ(KorReadWord(c.Data, CPU), 0xE000);
    // The one result has been read, so a second word read finds nothing pending and returns $FFFF.
    EXPECT_EQ(KorReadWord(c.Data, CPU), 0xFFFF);
}

// Each case pairs a data address with its status address $1000 above, in the low banks, a high
// LoROM bank and its $80-mirror, and a HiROM bank.
INSTANTIATE_TEST_SUITE_P(Table, Dsp1Bus,
                         ::testing::Values(BusCase{"LoRom", MemoryLayout::LoRom, 0x308000, 0x30C000},
                                           BusCase{"LoRomMirror", MemoryLayout::LoRom, 0xB0A000, 0xB0E000},
                                           BusCase{"LoRomLowBanks", MemoryLayout::LoRom, 0x006000, 0x007000},
                                           BusCase{"HiRom", MemoryLayout::HiRom, 0x006000, 0x007000},
                                           BusCase{"HiRomHighBank", MemoryLayout::HiRom, 0x9F6800, 0x9F7800}),
                         [](const ::testing::TestParamInfo<BusCase>& info) {
                             return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// The command table: parameter and result word counts of every code

struct CountCase {
    uint8_t Code;
    // The number of 16-bit parameter words the command byte sets up in InCount.
    int32_t InWords;
    int32_t OutWords; // 0: no results
};

// The 26 codes the chip recognises; any other byte written as a command is not taken up.
// ExtremeInputsNeverFault drives the same table.
const CountCase RecognisedCommands[] = {
    {0x00, 2, 1}, {0x10, 2, 2}, {0x04, 2, 2}, {0x08, 3, 2}, {0x18, 4, 1}, {0x28, 3, 1}, {0x0C, 3, 2},
    {0x1C, 6, 3}, {0x02, 7, 4}, {0x0A, 1, 4}, {0x1A, 1, 4}, {0x06, 3, 3}, {0x0E, 2, 2}, {0x01, 4, 0},
    {0x11, 4, 0}, {0x21, 4, 0}, {0x0D, 3, 3}, {0x1D, 3, 3}, {0x2D, 3, 3}, {0x03, 3, 3}, {0x13, 3, 3},
    {0x23, 3, 3}, {0x0B, 3, 1}, {0x1B, 3, 1}, {0x2B, 3, 1}, {0x14, 6, 3},
};

// All 256 byte values are tried as commands, each from a fresh chip.
TEST_F(Dsp1Test, EveryCodeExpectsItsParameterAndResultWords)
{
    for (int code = 0; code < 256; code++) {
        // SetUp is called again by hand so that each code starts from a zeroed chip and a reset
        // port.
        SetUp();
        const CountCase* known = nullptr;
        for (const CountCase& c : RecognisedCommands)
            if (c.Code == code) known = &c;
        Command(static_cast<uint8_t>(code));
        // An unrecognised code leaves the port waiting, with no parameter count.
        if (!known) {
            EXPECT_EQ(Port().WaitingForCommand, 1) << "code " << code;
            EXPECT_EQ(Port().InCount, 0) << "code " << code;
            continue;
        }
        EXPECT_EQ(Port().WaitingForCommand, 0) << "code " << code;
        EXPECT_EQ(Port().InCount, known->InWords) << "code " << code;
        for (int i = 0; i < known->InWords; i++) {
            EXPECT_EQ(Port().WaitingForCommand, 0) << "code " << code << " word " << i;
            // $0100 has the high byte $01, not $80, so the first word cannot abandon the command
            // (see Writing80AfterTheCommandByteAbandonsIt).
            Word(0x0100);
        }
        // The command runs when its last parameter word completes, and only then does the port
        // wait for a command again, with OutCount set.
        EXPECT_EQ(Port().WaitingForCommand, 1) << "code " << code;
        EXPECT_EQ(Port().OutCount, known->OutWords) << "code " << code;
    }
}

// ---------------------------------------------------------------------------------------------
// Port protocol

TEST_F(Dsp1Test, ReadsWithNothingPendingGiveFF)
{
    // Both bytes read $FF before any command, and again once the single result has been read.
    EXPECT_EQ(KorDsp1GetByte(PORT), 0xFF);
    EXPECT_EQ(KorDsp1GetByte(PORT + 1), 0xFF);
    EXPECT_EQ(Run(0x00, {0x4000, 0x4000}, 1), Words{0x2000});
    EXPECT_EQ(KorDsp1GetByte(PORT), 0xFF);
    EXPECT_EQ(KorDsp1GetByte(PORT + 1), 0xFF);
}

// Inverse of $6000 (0.75) with exponent 0 is 4/3 = 0.6667 × 2^1, so the coefficient is $5555 and
// the exponent is 1.
TEST_F(Dsp1Test, LowByteReadsDoNotAdvance)
{
    Command(0x10); // Inverse: two results
    Word(0x6000);
    Word(0x0000);
    // Repeated low-byte reads keep returning $55 from the same word; only the odd read moves on.
    EXPECT_EQ(KorDsp1GetByte(PORT), 0x55);
    EXPECT_EQ(KorDsp1GetByte(PORT), 0x55);
    EXPECT_EQ(KorDsp1GetByte(PORT + 1), 0x55);
    // The $8000 window shares the same result queue as $6000.
    EXPECT_EQ(KorDsp1GetByte(LOROM_PORT), 0x01); // the exponent, through the other data window
    EXPECT_EQ(KorDsp1GetByte(LOROM_PORT + 1), 0x00);
    EXPECT_EQ(Port().OutCount, 0);
}

// $80 written as a command byte is discarded, and the port stays waiting.
TEST_F(Dsp1Test, CommandByte80IsDropped)
{
    Command(0x80);
    EXPECT_EQ(Port().WaitingForCommand, 1);
    EXPECT_EQ(Run(0x00, {0x4000, 0x4000}, 1), Words{0x2000});
}

// An odd-address $80 between the command byte and the first parameter drops the command.
TEST_F(Dsp1Test, Writing80AfterTheCommandByteAbandonsIt)
{
    Command(0x02); // Parameter: seven words
    // The port returns to waiting for a command, with FirstParameterByte cleared.
    KorDsp1SetByte(0x80, PORT + 1);
    EXPECT_EQ(Port().WaitingForCommand, 1);
    EXPECT_EQ(Port().FirstParameterByte, 0);
    // $00 is now a command byte, not the low byte of a Parameter word.
    EXPECT_EQ(Run(0x00, {0x0002, 0x4000}, 1), Words{0x0001});
}

// Odd bytes other than $80 at that point leave the pending command and its two-word count
// untouched.
TEST_F(Dsp1Test, OtherOddBytesBeforeTheFirstParameterAreIgnored)
{
    Command(0x00);
    KorDsp1SetByte(0x12, PORT + 1);
    KorDsp1SetByte(0x00, PORT + 1);
    EXPECT_EQ(Port().WaitingForCommand, 0);
    EXPECT_EQ(Port().InCount, 2);
    Word(0x4000);
    Word(0x4000);
    EXPECT_EQ(ReadWords(1), Words{0x2000});
}

// While waiting for a command, odd-address bytes are ignored, including $80.
TEST_F(Dsp1Test, OddBytesWhileWaitingForACommandAreIgnored)
{
    KorDsp1SetByte(0x00, PORT + 1);
    KorDsp1SetByte(0x80, PORT + 1);
    EXPECT_EQ(Port().WaitingForCommand, 1);
    EXPECT_EQ(Port().InCount, 0);
    EXPECT_EQ(Run(0x00, {0x4000, 0x4000}, 1), Words{0x2000});
}

// A second even byte restarts the parameter word, discarding $34 and any high byte.
TEST_F(Dsp1Test, EvenBytesReplaceTheWholeParameterWord)
{
    Command(0x00);
    Word(0x4000);
    // Getting $2000 shows that the second factor was exactly $4000, made from the final $00 low
    // byte and the $40 high byte.
    KorDsp1SetByte(0x34, PORT);
    KorDsp1SetByte(0x00, PORT); // the second even byte wins and clears the high byte
    KorDsp1SetByte(0x40, PORT + 1);
    EXPECT_EQ(ReadWords(1), Words{0x2000});
}

// Inverse of 0.5 × 2^3 = 4 is 0.25 = 0.5 × 2^−1, which gives the results $4000 and $FFFF.
TEST_F(Dsp1Test, ResultsStayReadableAfterTheNextCommandByte)
{
    Command(0x10);
    Word(0x4000); // 1/2
    Word(0x0003);
    EXPECT_EQ(ReadWord(), 0x4000);
    Command(0x00);
    EXPECT_EQ(Port().WaitingForCommand, 0);
    // The odd read with a result still pending also ends Multiply's parameter collection (next
    // test), so the Run below starts a new command.
    EXPECT_EQ(ReadWord(), 0xFFFF); // the exponent
    EXPECT_EQ(Port().OutCount, 0);
    EXPECT_EQ(Run(0x00, {0x4000, 0x4000}, 1), Words{0x2000});
}

// Parameter collection is ended by the high-byte read of a pending result, not by the low-byte
// read.
TEST_F(Dsp1Test, AnOddReadWithResultsPendingEndsParameterCollection)
{
    Command(0x10);
    Word(0x4000);
    Word(0x0003);
    Command(0x00);
    Word(0x1234); // one of Multiply's two words
    // The half-collected Multiply is dropped: the port waits for a command even though only one of
    // its two words arrived.
    EXPECT_EQ(ReadWord(), 0x4000);
    EXPECT_EQ(Port().WaitingForCommand, 1);
    // The next even byte is a command again.
    EXPECT_EQ(ReadWord(), 0xFFFF);
    EXPECT_EQ(Run(0x00, {0x4000, 0x4000}, 1), Words{0x2000});
}

// A command with no results does not clear or overwrite the results still waiting from Inverse.
TEST_F(Dsp1Test, AttitudeLeavesPendingResultsAlone)
{
    Command(0x10);
    Word(0x4000);
    Word(0x0003);
    // The attitude command takes its four words and returns nothing.
    Run(0x01, {0x4000, 0, 0, 0}, 0);
    EXPECT_EQ(Port().OutCount, 2);
    EXPECT_EQ(ReadWords(2), (Words{0x4000, 0xFFFF}));
    EXPECT_EQ(ReadWord(), 0xFFFF);
}

// KorDsp1Reset resets the port fields to their start values, and the matrices and view set by
// earlier commands stay in place.
TEST_F(Dsp1Test, ResetClearsOnlyThePort)
{
    Run(0x01, {0x8000, 0x4000, 0, 0}, 0);                   // attitude A: Z turned a quarter, scale -1
    Run(0x02, {512, 512, 0, 1000, 256, 0x2000, 0x3000}, 4); // a view
    Command(0x00);
    Word(0x4000); // half a Multiply
    Command(0x10);
    KorDsp1Reset();
    const Dsp1Port& port = Port();
    EXPECT_EQ(port.WaitingForCommand, 1);
    // After reset, FirstParameterByte is 1, unlike the 0 left by an abandoned command.
    EXPECT_EQ(port.FirstParameterByte, 1);
    EXPECT_EQ(port.InCount, 0);
    EXPECT_EQ(port.InIndex, 0);
    EXPECT_EQ(port.OutCount, 0);
    EXPECT_EQ(port.OutIndex, 0);
    // The last command code written ($10) is cleared to $00.
    EXPECT_EQ(port.Command, 0x00);
    EXPECT_EQ(KorDsp1GetByte(PORT), 0xFF);
    // The attitude and the view survive.
    EXPECT_EQ(Run(0x0B, {0, 100, 0}, 1), Words{static_cast<uint16_t>(-100)});
    // These three words match the Project case's first step for ViewA.
    EXPECT_EQ(Run(0x06, {600, 700, 0}, 3), (Words{53, 7, 70}));
}

// ---------------------------------------------------------------------------------------------
// Command results

struct Step {
    // A command code, its parameter words, and the exact result words expected, whose count is
    // also how many are read.
    uint8_t Code;
    Words In;
    Words Out;
};

struct ScriptCase {
    const char* Name;
    std::vector<Step> Steps;
};

std::string CaseName(const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.Name; }

class Dsp1Script : public Dsp1Test, public ::testing::WithParamInterface<ScriptCase> {};

// Steps in one case run on the same chip, so an attitude or view set by an earlier step feeds the
// later ones; each case starts from SetUp's zeroed chip.
TEST_P(Dsp1Script, GivesTheseResults)
{
    int stepIndex = 0;
    for (const Step& step : GetParam().Steps) {
        const Words out = Run(step.Code, step.In, step.Out.size());
        EXPECT_EQ(out, step.Out) << "step " << stepIndex << " got " << Hex(out) << " want " << Hex(step.Out);
        // After the expected results are read, the port must be waiting for a command again.
        EXPECT_EQ(Port().WaitingForCommand, 1);
        stepIndex++;
    }
}

// Turns a signed int into its 16-bit two's-complement word, for example W(-106) = $FF96.
constexpr uint16_t W(int value) { return static_cast<uint16_t>(value); }

// The view most cases use: focus (512, 512, 0), lens 1000, screen 256, azimuth 45 degrees, looking
// 22.5 degrees down.
const Step ViewA = {0x02, {512, 512, 0, 1000, 256, 0x2000, 0x3000}, {0, W(-106), 512, 512}};

// Q15 product shifted right by 15, toward zero, and wrapped to 16 bits: −3 × $4000 = −49152
// becomes −1.5 and so −1; $8000² = 2^30 gives 32768, which wraps to $8000; 32767² / 32768 =
// 32766.00003 gives $7FFE.
INSTANTIATE_TEST_SUITE_P(
    Multiply, Dsp1Script,
    ::testing::Values(ScriptCase{"Half", {{0x00, {0x4000, 0x4000}, {0x2000}}}},
                      ScriptCase{"MinusOneRoundsToZero", {{0x00, {0xFFFF, 0x0001}, {0x0000}}}},
                      ScriptCase{"NegativeTowardZero", {{0x00, {W(-3), 0x4000}, {W(-1)}}}},
                      ScriptCase{"ExactNegative", {{0x00, {0x8000, 0x0001}, {W(-1)}}}},
                      ScriptCase{"MinusOneSquaredWraps", {{0x00, {0x8000, 0x8000}, {0x8000}}}},
                      ScriptCase{"Largest", {{0x00, {0x7FFF, 0x7FFF}, {0x7FFE}}}}),
    CaseName);

// The input is a coefficient and exponent meaning c × 2^e, and the output is the inverse in the
// same form: 1/(0.5 × 2^e) = 0.5 × 2^(2 − e), so e = 3 gives −1, and e = $8000 (−32768) gives
// 32770, which wraps to $8002. Zero gives coefficient 0 and exponent −e.
INSTANTIATE_TEST_SUITE_P(
    Inverse, Dsp1Script,
    ::testing::Values(ScriptCase{"Half", {{0x10, {0x4000, 3}, {0x4000, W(-1)}}}},
                      ScriptCase{"MinusHalf", {{0x10, {W(-0x4000), 3}, {0x8000, W(-2)}}}},
                      ScriptCase{"Zero", {{0x10, {0, 5}, {0, W(-5)}}}},
                      ScriptCase{"AlmostOne", {{0x10, {0x7FFF, 0}, {0x4000, 1}}}},
                      ScriptCase{"Smallest", {{0x10, {1, 0}, {0x4000, 16}}}},
                      ScriptCase{"MinusOne", {{0x10, {0x8000, 0}, {0x8000, 0}}}},
                      ScriptCase{"SmallestNegative", {{0x10, {0xFFFF, 0}, {0x8000, 15}}}},
                      ScriptCase{"ThreeQuarters", {{0x10, {0x6000, 0}, {0x5555, 1}}}},
                      ScriptCase{"ExponentWraps", {{0x10, {0x4000, 0x8000}, {0x4000, 0x8002}}}}),
    CaseName);

// Angle in 1/65536 turns and an unsigned radius, giving r·sin then r·cos truncated toward zero:
// $2000 with 10000 gives 7071.07, which becomes 7071, and a radius of $8000 is 32768, so 32768 ×
// 0.70711 = 23170.5 becomes 23170.
INSTANTIATE_TEST_SUITE_P(
    Triangle, Dsp1Script,
    ::testing::Values(ScriptCase{"NoTurn", {{0x04, {0, 100}, {0, 100}}}},
                      ScriptCase{"QuarterTurn", {{0x04, {0x4000, 100}, {100, 0}}}},
                      ScriptCase{"HalfTurn", {{0x04, {0x8000, 100}, {0, W(-100)}}}},
                      ScriptCase{"EighthTurn", {{0x04, {0x2000, 10000}, {7071, 7071}}}},
                      ScriptCase{"NegativeTowardZero", {{0x04, {0xE000, 10000}, {W(-7071), 7071}}}},
                      ScriptCase{"RadiusUnsigned", {{0x04, {0, 0xFFFF}, {0, 0xFFFF}}}},
                      ScriptCase{"RadiusUnsignedHalf", {{0x04, {0x2000, 0x8000}, {23170, 23170}}}}),
    CaseName);

// Twice the sum of squares as a 32-bit value, low word then high word: (3, 4, 0) gives 2 × 25 =
// 50; $100² × 2 = $20000 gives (0, 2); 3 × 2^30 × 2 = $1_8000_0000 keeps only $8000_0000.
INSTANTIATE_TEST_SUITE_P(Radius, Dsp1Script,
                         ::testing::Values(ScriptCase{"Small", {{0x08, {3, 4, 0}, {50, 0}}}},
                                           ScriptCase{"Negative", {{0x08, {W(-1), W(-1), W(-1)}, {6, 0}}}},
                                           ScriptCase{"HighWord", {{0x08, {0x100, 0, 0}, {0, 2}}}},
                                           ScriptCase{"WrapsModulo2To32",
                                                      {{0x08, {0x8000, 0x8000, 0x8000}, {0x0000, 0x8000}}}}),
                         CaseName);

// x² + y² + z² − r², saturated to 16 bits: (10, 0, 0, 20) gives 100 − 400 = −300; 0 − 200² =
// −40000 clamps to $8000.
INSTANTIATE_TEST_SUITE_P(Range, Dsp1Script,
                         ::testing::Values(ScriptCase{"OnTheSphere", {{0x18, {3, 4, 0, 5}, {0}}}},
                                           ScriptCase{"Outside", {{0x18, {100, 0, 0, 0}, {10000}}}},
                                           ScriptCase{"Inside", {{0x18, {10, 0, 0, 20}, {W(-300)}}}},
                                           ScriptCase{"SaturatesHigh",
                                                      {{0x18, {0x7FFF, 0x7FFF, 0, 0}, {0x7FFF}}}},
                                           ScriptCase{"SaturatesLow", {{0x18, {0, 0, 0, 200}, {0x8000}}}}),
                         CaseName);

// Sums of squares past 2^31 - 1 are taken whole here.
INSTANTIATE_TEST_SUITE_P(
    Distance, Dsp1Script,
    ::testing::Values(ScriptCase{"Small", {{0x28, {3, 4, 0}, {5}}}},
                      ScriptCase{"Negative", {{0x28, {W(-3), W(-4), 12}, {13}}}},
                      ScriptCase{"Truncates", {{0x28, {1, 1, 0}, {1}}}},
                      ScriptCase{"LargestPositive", {{0x28, {0x7FFF, 0x7FFF, 0x7FFF}, {0xDDB2}}}},
                      ScriptCase{"LargestNegative", {{0x28, {0x8000, 0x8000, 0x8000}, {0xDDB3}}}}),
    CaseName);

// Angle, x, y gives x·cos + y·sin and y·cos − x·sin, truncated. The low five bits of the angle are
// dropped ($401F acts as $4000). $FFE0 is 1/2048 turn short of a full turn, so 1000 becomes
// 999.995 and 3.07, which truncate to 999 and 3.
INSTANTIATE_TEST_SUITE_P(
    Rotate, Dsp1Script,
    ::testing::Values(ScriptCase{"NoTurn", {{0x0C, {0, 1234, W(-567)}, {1234, W(-567)}}}},
                      ScriptCase{"QuarterTurnX", {{0x0C, {0x4000, 100, 0}, {0, W(-100)}}}},
                      ScriptCase{"QuarterTurnY", {{0x0C, {0x4000, 0, 100}, {100, 0}}}},
                      ScriptCase{"LowBitsIgnored", {{0x0C, {0x401F, 100, 0}, {0, W(-100)}}}},
                      ScriptCase{"HalfTurn", {{0x0C, {0x8000, 100, 0}, {W(-100), 0}}}},
                      ScriptCase{"EighthTurn", {{0x0C, {0x2000, 1000, 0}, {707, W(-707)}}}},
                      ScriptCase{"AngleUnsigned", {{0x0C, {0xFFE0, 1000, 0}, {999, 3}}}}),
    CaseName);

// Three angles and a vector. Each single-angle case shows one quarter turn: about Z, (100, 0, 50)
// goes to (0, −100, 50); about Y, z = 50 goes to x = −50; about X, y = 100 goes to z = −100.
INSTANTIATE_TEST_SUITE_P(
    Polar, Dsp1Script,
    ::testing::Values(
        ScriptCase{"NoTurn", {{0x1C, {0, 0, 0, 1, W(-2), 3}, {1, W(-2), 3}}}},
        ScriptCase{"AboutZ", {{0x1C, {0x4000, 0, 0, 100, 0, 50}, {0, W(-100), 50}}}},
        ScriptCase{"AboutY", {{0x1C, {0, 0x4000, 0, 0, 0, 50}, {W(-50), 0, 0}}}},
        ScriptCase{"AboutX", {{0x1C, {0, 0, 0x4000, 0, 100, 0}, {0, 0, W(-100)}}}},
        // X1 is truncated to 707 before the Y stage, so X2 is 499 rather than 500.
        ScriptCase{"StagesTruncate", {{0x1C, {0x2000, 0x2000, 0x2000, 1000, 0, 0}, {499, W(-147), 852}}}},
        ScriptCase{"Mixed",
                   {{0x1C, {0x1234, 0xF000, 0x8765, W(-3000), 2500, 1200}, {W(-1048), W(-3801), W(-1066)}}}}),
    CaseName);

// Six parameters in, three results out; the all-zero case shows that zero inputs give zero
// results, with no constant term added.
INSTANTIATE_TEST_SUITE_P(
    Gyrate, Dsp1Script,
    ::testing::Values(
        ScriptCase{"Still", {{0x14, {0, 0, 0, 0, 0, 0}, {0, 0, 0}}}},
        ScriptCase{"Turning", {{0x14, {0x1000, 0x0800, 0x2000, 100, W(-200), 50}, {4312, 1977, 8256}}}},
        ScriptCase{
            "Negative",
            {{0x14, {W(-0x3000), W(-0x0C00), 0x5000, W(-700), 400, W(-90)}, {W(-12394), W(-3871), 20583}}}},
        // Near a quarter turn about X the terms run past the 32-bit range: they saturate.
        ScriptCase{"Saturates", {{0x14, {0, 0x4000, 0, 0x7FFF, 0, 0}, {0x0000, 0x4000, 0xFFFF}}}}),
    CaseName);

// The codes $01, $11 and $21 each set their own attitude, read back by $03/$13/$23, $0D/$1D/$2D
// and $0B/$1B/$2B. With zero angles, the factor is half the scale: $4000 turns 1000 into 250,
// $2000 into 125 and $8000 into −500. At a Z angle of −32 the index is −1, and 10000 ×
// sin(2π/2048) = 30.7 truncates to 30.
INSTANTIATE_TEST_SUITE_P(
    Attitude, Dsp1Script,
    ::testing::Values(
        ScriptCase{"NeverSet",
                   {{0x0D, {1000, W(-2000), 3000}, {1000, W(-2000), 3000}}, // singular: inputs back
                    {0x03, {1000, W(-2000), 3000}, {0, 0, 0}},
                    {0x0B, {1000, W(-2000), 3000}, {0}}}},
        ScriptCase{"Identity",
                   {{0x01, {0x4000, 0, 0, 0}, {}},
                    {0x03, {1000, 2000, W(-3000)}, {250, 500, W(-750)}},
                    {0x0D, {1000, 2000, W(-3000)}, {250, 500, W(-750)}},
                    {0x0B, {1000, 2000, W(-3000)}, {1000}}}},
        ScriptCase{"QuarterTurnAboutZ",
                   {{0x01, {0x8000, 0x4000, 0, 0}, {}},
                    {0x0B, {0, 100, 0}, {W(-100)}},
                    {0x03, {1000, 0, 0}, {0, 500, 0}},
                    {0x0D, {1000, 0, 0}, {0, W(-500), 0}}}},
        ScriptCase{"QuarterTurnAboutY", {{0x01, {0x4000, 0, 0x4000, 0}, {}}, {0x0B, {0, 0, 100}, {100}}}},
        // Z angle -31 is index 0 (toward zero), not 2047 as a shift would give.
        ScriptCase{"AngleIndexTowardZero",
                   {{0x01, {0x4000, W(-31), 0, 0}, {}},
                    {0x0B, {0, 10000, 0}, {0}},
                    {0x01, {0x4000, W(-32), 0, 0}, {}},
                    {0x0B, {0, 10000, 0}, {30}}}},
        ScriptCase{"ThreeSeparateAttitudes",
                   {{0x01, {0x4000, 0, 0, 0}, {}},
                    {0x11, {0x2000, 0, 0, 0}, {}},
                    {0x21, {0x8000, 0, 0, 0}, {}},
                    {0x03, {1000, 0, 0}, {250, 0, 0}},
                    {0x13, {1000, 0, 0}, {125, 0, 0}},
                    {0x23, {1000, 0, 0}, {W(-500), 0, 0}},
                    {0x1D, {0, 1000, 0}, {0, 125, 0}},
                    {0x2D, {0, 0, 1000}, {0, 0, W(-500)}},
                    {0x2B, {7, 0, 0}, {7}}}}),
    CaseName);

// Views set with $02 feed Raster ($0A/$1A), Project ($06) and Target ($0E) in the same case.
// Projecting ViewA's own focus (512, 512, 0) gives (0, 0, 65), and consecutive raster lines $60
// and $61 give consecutive groups.
INSTANTIATE_TEST_SUITE_P(
    View, Dsp1Script,
    ::testing::Values(
        ScriptCase{"Parameter", {ViewA}},
        ScriptCase{"Raster",
                   {ViewA,
                    {0x0A, {0x60}, {393, W(-972), 393, 972}},
                    {0x1A, {0x61}, {392, W(-968), 392, 968}},
                    {0x0A, {0x80}, {355, W(-840), 355, 840}}}},
        ScriptCase{"Project",
                   {ViewA,
                    {0x06, {600, 700, 0}, {53, 7, 70}},
                    {0x06, {300, 100, 50}, {W(-101), W(-23), 58}},
                    {0x06, {512, 512, 0}, {0, 0, 65}}}},
        ScriptCase{"Target",
                   {ViewA, {0x0E, {10, 20}, {413, W(-649)}}, {0x0E, {W(-100), W(-50)}, {663, W(-2013)}}}},
        // Zenith above the horizon, screen distance in the vertical-offset band: the offset
        // wraps to 16 bits and the view is clamped with a screen shift.
        ScriptCase{
            "ShiftedView",
            {{0x02, {W(-300), 800, 100, 500, 0x4000, 0xC000, 0x4800}, {24567, W(-21309), W(-961), 799}},
             {0x06, {0, 900, 0}, {W(-8796), 3479, 22519}}}},
        // Screen distances from $7880 up are mirrored below it and negate the vertical offset.
        ScriptCase{"ReversedView",
                   {{0x02, {100, 200, 50, 700, 0x7F00, 0x1000, 0x2000}, {22999, W(-6185), 119, 153}},
                    {0x0A, {100}, {5, W(-3), 2, 7}},
                    {0x06, {200, 400, 0}, {8693, 7150, 13174}},
                    {0x0E, {0, 30}, {118, W(-759)}}}},
        // Looking at the horizon exactly: the zenith is forced off it and the screen shifts.
        ScriptCase{"Horizon", {{0x02, {0, 0, 0, 0, 0, 0, 0x4000}, {0, 0, 0, 0}}, {0x0A, {38}, {0, 0, 0, 0}}}},
        // A line equal to the screen shift has no distance: B and D are 0 (line 100 shows D is not).
        ScriptCase{"RasterAtTheShift",
                   {{0x02, {0, 0, 200, 1000, 0x100, 0, 0x4400}, {0, 25, 0, W(-1323)}},
                    {0x0A, {63}, {679, 0, 0, 0}},
                    {0x0A, {100}, {350, 0, 0, 2335}}}},
        // Nothing set: a point at or behind the eye plane is reported off screen.
        ScriptCase{"ProjectBehind",
                   {{0x06, {0, 0, 5}, {0, 224, 0xFFFF}},
                    {0x06, {0, 0, 0}, {0, 224, 0xFFFF}},
                    {0x06, {0, 0, W(-5)}, {0, 0, 0}}}},
        ScriptCase{"TargetWithoutScreenDistance", {{0x0E, {10, 20}, {0, 0}}}}),
    CaseName);

// ---------------------------------------------------------------------------------------------
// Raster's repeating results

TEST_F(Dsp1Test, RasterRunsTheNextLineAfterFourReads)
{
    // The four results returned by Parameter are read and discarded so that the port is empty
    // before Raster.
    Run(ViewA.Code, ViewA.In, 4);
    Command(0x0A);
    Word(0x60);
    EXPECT_EQ(ReadWords(4), (Words{393, W(-972), 393, 972}));
    EXPECT_EQ(ReadWords(4), (Words{392, W(-968), 392, 968}));
    // The third group is line $62, computed automatically after the fourth read of line $61's
    // group.
    EXPECT_EQ(ReadWords(4), (Words{391, W(-963), 391, 963}));
    // Three groups have been read (lines $60 to $62), line $63 is waiting, and RasterLine already
    // names $64.
    EXPECT_EQ(Dsp1Chip.View.RasterLine, 0x64); // the line after the one waiting to be read
}

TEST_F(Dsp1Test, RasterLineZeroRepeatsTheLastResultsThenStartsAtLineOne)
{
    Run(ViewA.Code, ViewA.In, 4);
    Command(0x0A);
    Word(0x80);
    EXPECT_EQ(ReadWords(3), (Words{355, W(-840), 355})); // not the whole group: no next line
    Command(0x1A);
    Word(0);
    EXPECT_EQ(ReadWords(4), (Words{355, W(-840), 355, 840}));
    EXPECT_EQ(ReadWords(4), (Words{697, W(-1830), 697, 1830}));
    EXPECT_EQ(ReadWords(4), (Words{691, W(-1813), 691, 1813}));
}

TEST_F(Dsp1Test, ANewCommandStopsTheRasterRepeat)
{
    Run(ViewA.Code, ViewA.In, 4);
    Command(0x0A);
    Word(0x60);
    EXPECT_EQ(ReadWords(2), (Words{393, W(-972)}));
    // A new command byte in the middle of a group ends the repeat, but the group's remaining two
    // words stay readable.
    Command(0x00);
    EXPECT_EQ(ReadWords(2), (Words{393, 972}));
    // After those two words, no next line was computed, so the read finds nothing pending.
    EXPECT_EQ(ReadWord(), 0xFFFF);
    EXPECT_EQ(Run(0x00, {0x4000, 0x4000}, 1), Words{0x2000});
}

TEST_F(Dsp1Test, RasterRepeatsAcrossTheLastLine)
{
    Run(ViewA.Code, ViewA.In, 4);
    Command(0x0A);
    // Starting at $7FFF makes the 16-bit line counter wrap to negative values while the repeat
    // goes on.
    Word(0x7FFF);
    ReadWords(4);
    EXPECT_EQ(Dsp1Chip.View.RasterLine, static_cast<int16_t>(0x8001)); // line $8000 waits to be read
    // Two more groups move the waiting line from $8000 to $8002, so RasterLine becomes $8003.
    ReadWords(8);
    EXPECT_EQ(Dsp1Chip.View.RasterLine, static_cast<int16_t>(0x8003));
}

// ---------------------------------------------------------------------------------------------
// Extreme inputs: every command, with every parameter at each extreme and after extreme views,
// completes and leaves the port consistent.

TEST_F(Dsp1Test, ExtremeInputsNeverFault)
{
    // $7880 is the screen distance from which ReversedView mirrors the view; the others are the
    // signed and unsigned ends, the quarter turns and small values.
    const uint16_t extremes[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF, 0x4000, 0xC000, 0x7880};
    // Each row picks, by index into extremes, the seven Parameter words: focus x, y, z, lens,
    // screen, azimuth and zenith, in ViewA's order.
    const uint8_t views[][7] = {{0, 1, 2, 3, 4, 5, 6}, {2, 3, 2, 3, 2, 5, 5}, {3, 2, 4, 7, 7, 7, 7}};
    for (const auto& view : views) {
        Command(0x02);
        for (uint8_t pick : view)
            Word(extremes[pick]);
        ReadWords(4);
        // Every recognised command is run with all its parameters set to one extreme, once for
        // each extreme, under each view.
        for (const CountCase& c : RecognisedCommands) {
            for (uint16_t value : extremes) {
                Command(c.Code);
                for (int i = 0; i < c.InWords; i++)
                    Word(value);
                // Every command must take exactly its table's word count and return to waiting;
                // ASSERT stops the loop at the first failure.
                ASSERT_EQ(Port().WaitingForCommand, 1);
                // Four is the largest result group of any command, so the queue must never be able
                // to hold more.
                ASSERT_LE(Port().OutIndex + Port().OutCount, 4);
                // Reading the table's count of results empties the queue before the next command;
                // a Raster repeat is then stopped by the next command byte.
                ReadWords(c.OutWords);
            }
        }
    }
}

} // namespace
