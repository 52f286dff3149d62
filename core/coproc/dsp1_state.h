// The DSP-1's records and the pieces its files share.
#pragma once
#include <cstdint>

// The data port's protocol state.
struct Dsp1Port {
    int32_t WaitingForCommand;  // 1: the next byte at an even data address is a command byte
    int32_t FirstParameterByte; // 1 between a command byte and the first parameter byte
    uint8_t Command;
    int32_t InCount;  // parameter words still expected
    int32_t InIndex;  // parameter word being received
    int32_t OutCount; // result words not yet fully read
    int32_t OutIndex; // result word being read
    int16_t Parameters[7];
    int16_t Results[4];
};

// The projection set up by Parameter and used by Raster, Project and Target.
struct Dsp1View {
    int16_t FocusX, FocusY, FocusZ;
    int16_t LensDistance;
    int16_t ScreenDistance;
    uint16_t AzimuthAngle; // a full turn is 65536
    uint16_t ZenithAngle;
    double EyeX, EyeY, EyeZ;
    double ZenithRadians, AzimuthRadians;
    double GroundPointX, GroundPointY; // ground under the screen centre, within [-32768, 32767]
    int16_t ScreenShift;
    int16_t RasterLine; // next screen line for Raster
    int16_t RasterA, RasterB, RasterC, RasterD;
    double GroundX, GroundY; // last results of the ground helper
};

// One of the attitudes A, B and C.
struct Dsp1Attitude {
    double Matrix[3][3]; // row-major
    double Scale;        // m / 32768
};

// Everything the chip keeps, in one record. Zero at program start; a reset touches only Port.
struct Dsp1ChipState {
    Dsp1Port Port;
    Dsp1View View;
    Dsp1Attitude Attitudes[3]; // A, B, C
};

extern Dsp1ChipState Dsp1Chip;

constexpr int DSP1_TABLE_ENTRIES = 2048;
extern double Dsp1CosTable[DSP1_TABLE_ENTRIES];
extern double Dsp1SinTable[DSP1_TABLE_ENTRIES];

// Word angles of Parameter and Gyrate turn into radians with 6.2832, not 2 pi.
constexpr double DSP1_TWO_PI_APPROX = 6.2832;

// A command reads the parameter words and writes its results.
using Dsp1Handler = void (*)(const int16_t* parameters, int16_t* results);

// Double to 32-bit integer toward zero; NaN gives 0 and values beyond the range saturate.
int32_t Dsp1Trunc(double x);
// Dsp1Trunc, low 16 bits.
inline int16_t Dsp1Word(double x) { return static_cast<int16_t>(static_cast<uint16_t>(Dsp1Trunc(x))); }
// Clamped to [-32768, 32767], then truncated.
int16_t Dsp1Saturate(double x);

// Arithmetic, rotation and attitude commands.
void Dsp1Multiply(const int16_t* parameters, int16_t* results);
void Dsp1Inverse(const int16_t* parameters, int16_t* results);
void Dsp1Triangle(const int16_t* parameters, int16_t* results);
void Dsp1Radius(const int16_t* parameters, int16_t* results);
void Dsp1Range(const int16_t* parameters, int16_t* results);
void Dsp1Distance(const int16_t* parameters, int16_t* results);
void Dsp1Rotate(const int16_t* parameters, int16_t* results);
void Dsp1Polar(const int16_t* parameters, int16_t* results);
void Dsp1Gyrate(const int16_t* parameters, int16_t* results);
template <int Which> void Dsp1AttitudeCommand(const int16_t* parameters, int16_t* results);
template <int Which> void Dsp1Objective(const int16_t* parameters, int16_t* results);
template <int Which> void Dsp1Subjective(const int16_t* parameters, int16_t* results);
template <int Which> void Dsp1Scalar(const int16_t* parameters, int16_t* results);

// Projection commands.
void Dsp1Parameter(const int16_t* parameters, int16_t* results);
void Dsp1Raster(const int16_t* parameters, int16_t* results);
void Dsp1Project(const int16_t* parameters, int16_t* results);
void Dsp1Target(const int16_t* parameters, int16_t* results);
// One raster step for RasterLine; fills RasterA-RasterD.
void KorDsp1RasterStep();
// Ground point for a line distance and horizontal offset; updates GroundX and GroundY.
void KorDsp1Ground(double lineDistance, double horizontalOffset);
