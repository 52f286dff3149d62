// The DSP-1 maths coprocessor: its data port and command set.
//
// Hardware: the 65c816 writes a command byte and then 16-bit parameter words, low byte at an even
// data address and high byte at the odd one after it, and reads 16-bit results back the same way.
// Data addresses are $x6000-$x6FFF and $x8000-$xBFFF of the chip's banks; everything else is the
// status byte, which always reads $80 (ready). Writing $80 to the odd address right after a command
// byte abandons the command. Raster ($0A/$1A) keeps producing the next screen line for as long as
// the game reads whole groups of four words.
//
// Simplifications: the command set is modelled, not the chip's program. Every command runs to
// completion, instantly, inside the write of its last parameter byte, and computes in double
// precision (truncated to 16-bit words), so results can differ from the chip's fixed-point ones in
// their last bits. Angles index 2048-entry sine and cosine tables. The state is kept across
// resets (the port excepted) and not carried by freeze files.
#include "core/coproc/dsp1.h"
#include "core/coproc/dsp1_state.h"

#include <cmath>
#include <numbers>

Dsp1ChipState Dsp1Chip;
double Dsp1CosTable[DSP1_TABLE_ENTRIES];
double Dsp1SinTable[DSP1_TABLE_ENTRIES];

namespace {

struct Dsp1CommandInfo {
    int32_t InWords;  // 0: unrecognised
    int32_t OutWords; // 0: leaves the pending results as they are
    Dsp1Handler Run;
};

constexpr Dsp1CommandInfo ATTITUDE_A = {4, 0, Dsp1AttitudeCommand<0>};
constexpr Dsp1CommandInfo ATTITUDE_B = {4, 0, Dsp1AttitudeCommand<1>};
constexpr Dsp1CommandInfo ATTITUDE_C = {4, 0, Dsp1AttitudeCommand<2>};
constexpr Dsp1CommandInfo SUBJECTIVE_A = {3, 3, Dsp1Subjective<0>};
constexpr Dsp1CommandInfo SUBJECTIVE_B = {3, 3, Dsp1Subjective<1>};
constexpr Dsp1CommandInfo SUBJECTIVE_C = {3, 3, Dsp1Subjective<2>};
constexpr Dsp1CommandInfo SCALAR_A = {3, 1, Dsp1Scalar<0>};
constexpr Dsp1CommandInfo SCALAR_B = {3, 1, Dsp1Scalar<1>};
constexpr Dsp1CommandInfo SCALAR_C = {3, 1, Dsp1Scalar<2>};
constexpr Dsp1CommandInfo OBJECTIVE_A = {3, 3, Dsp1Objective<0>};
constexpr Dsp1CommandInfo OBJECTIVE_B = {3, 3, Dsp1Objective<1>};
constexpr Dsp1CommandInfo OBJECTIVE_C = {3, 3, Dsp1Objective<2>};
constexpr Dsp1CommandInfo MULTIPLY = {2, 1, Dsp1Multiply};
constexpr Dsp1CommandInfo INVERSE = {2, 2, Dsp1Inverse};
constexpr Dsp1CommandInfo TRIANGLE = {2, 2, Dsp1Triangle};
constexpr Dsp1CommandInfo RADIUS = {3, 2, Dsp1Radius};
constexpr Dsp1CommandInfo RANGE = {4, 1, Dsp1Range};
constexpr Dsp1CommandInfo DISTANCE = {3, 1, Dsp1Distance};
constexpr Dsp1CommandInfo ROTATE = {3, 2, Dsp1Rotate};
constexpr Dsp1CommandInfo POLAR = {6, 3, Dsp1Polar};
constexpr Dsp1CommandInfo PARAMETER = {7, 4, Dsp1Parameter};
constexpr Dsp1CommandInfo RASTER = {1, 4, Dsp1Raster};
constexpr Dsp1CommandInfo PROJECT = {3, 3, Dsp1Project};
constexpr Dsp1CommandInfo TARGET = {2, 2, Dsp1Target};
constexpr Dsp1CommandInfo GYRATE = {6, 3, Dsp1Gyrate};
constexpr Dsp1CommandInfo NONE = {0, 0, nullptr};

// Codes $00-$2F; every code from $30 up is unrecognised.
constexpr int COMMAND_CODES = 0x30;
// clang-format off
constexpr Dsp1CommandInfo CommandTable[COMMAND_CODES] = {
    /* $00 */ MULTIPLY, ATTITUDE_A, PARAMETER, SUBJECTIVE_A, TRIANGLE, NONE,        PROJECT, NONE,
    /* $08 */ RADIUS,   NONE,       RASTER,    SCALAR_A,     ROTATE,   OBJECTIVE_A, TARGET,  NONE,
    /* $10 */ INVERSE,  ATTITUDE_B, NONE,      SUBJECTIVE_B, GYRATE,   NONE,        NONE,    NONE,
    /* $18 */ RANGE,    NONE,       RASTER,    SCALAR_B,     POLAR,    OBJECTIVE_B, NONE,    NONE,
    /* $20 */ NONE,     ATTITUDE_C, NONE,      SUBJECTIVE_C, NONE,     NONE,        NONE,    NONE,
    /* $28 */ DISTANCE, NONE,       NONE,      SCALAR_C,     NONE,     OBJECTIVE_C, NONE,    NONE,
};
// clang-format on

const Dsp1CommandInfo& CommandInfo(uint8_t code) { return code < COMMAND_CODES ? CommandTable[code] : NONE; }

bool IsDataAddress(uint16_t address)
{
    return (address & 0xF000) == 0x6000 || (address >= 0x8000 && address <= 0xBFFF);
}

bool IsRasterCommand(uint8_t code) { return code == 0x0A || code == 0x1A; }

constexpr uint8_t STATUS_READY = 0x80;
constexpr uint8_t ABANDON_COMMAND = 0x80;
constexpr uint8_t NOTHING_TO_READ = 0xFF;

void BuildTables()
{
    for (int i = 0; i < DSP1_TABLE_ENTRIES; i++) {
        const double radians = i * 2.0 * std::numbers::pi / DSP1_TABLE_ENTRIES;
        Dsp1CosTable[i] = std::cos(radians);
        Dsp1SinTable[i] = std::sin(radians);
    }
}

void RunCommand(Dsp1Port& port)
{
    const Dsp1CommandInfo& info = CommandInfo(port.Command);
    port.WaitingForCommand = 1;
    port.OutIndex = 0;
    info.Run(port.Parameters, port.Results);
    if (info.OutWords) port.OutCount = info.OutWords;
}

void WriteOddByte(Dsp1Port& port, uint8_t value)
{
    if (port.WaitingForCommand) {
        port.FirstParameterByte = 0;
        return;
    }
    if (port.FirstParameterByte) {
        // Only the high byte of a first parameter word can be $80 here: the chip takes it as "cancel".
        if (value == ABANDON_COMMAND) {
            port.WaitingForCommand = 1;
            port.FirstParameterByte = 0;
        }
        return;
    }
    if (port.InCount == 0) return;
    port.Parameters[port.InIndex] = static_cast<int16_t>(port.Parameters[port.InIndex] | (value << 8));
    if (--port.InCount > 0) {
        port.InIndex++;
        return;
    }
    RunCommand(port);
}

} // namespace

int32_t Dsp1Trunc(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

int16_t Dsp1Saturate(double x)
{
    if (x > 32767.0) return 32767;
    if (x < -32768.0) return -32768;
    return static_cast<int16_t>(Dsp1Trunc(x));
}

void KorDsp1SetByte(uint8_t value, uint16_t address)
{
    if (!IsDataAddress(address)) return;
    Dsp1Port& port = Dsp1Chip.Port;
    if (address & 1) {
        WriteOddByte(port, value);
        return;
    }
    if (port.WaitingForCommand) {
        port.Command = value;
        port.InIndex = 0;
        port.FirstParameterByte = 1;
        port.InCount = CommandInfo(value).InWords;
        port.WaitingForCommand = port.InCount == 0; // unrecognised codes are dropped
        return;
    }
    port.Parameters[port.InIndex] = value;
    port.FirstParameterByte = 0;
}

uint8_t KorDsp1GetByte(uint16_t address)
{
    if (!IsDataAddress(address)) return STATUS_READY;
    Dsp1Port& port = Dsp1Chip.Port;
    if (port.OutCount == 0) return NOTHING_TO_READ;
    // OutIndex + OutCount never exceeds the four result words.
    const uint16_t result = static_cast<uint16_t>(port.Results[port.OutIndex]);
    if (!(address & 1)) return static_cast<uint8_t>(result);
    port.OutIndex++;
    if (--port.OutCount == 0 && IsRasterCommand(port.Command)) {
        KorDsp1RasterStep();
        const Dsp1View& view = Dsp1Chip.View;
        port.Results[0] = view.RasterA;
        port.Results[1] = view.RasterB;
        port.Results[2] = view.RasterC;
        port.Results[3] = view.RasterD;
        port.OutCount = 4;
        port.OutIndex = 0;
    }
    port.WaitingForCommand = 1;
    return static_cast<uint8_t>(result >> 8);
}

void KorDsp1Reset()
{
    static bool tablesBuilt = false;
    if (!tablesBuilt) {
        BuildTables();
        tablesBuilt = true;
    }
    Dsp1Port& port = Dsp1Chip.Port;
    port.WaitingForCommand = 1;
    port.FirstParameterByte = 1;
    port.InCount = port.InIndex = port.OutCount = port.OutIndex = 0;
}
