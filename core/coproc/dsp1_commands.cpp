// The DSP-1's arithmetic, rotation and attitude commands. Inputs arrive as signed words; angles
// that index the 2048-entry tables drop their low 5 bits.
#include "core/coproc/dsp1_state.h"

#include <cmath>
#include <numbers>

namespace {

// The three ways a word angle becomes a table index; they differ for negative angles.
int UnsignedAngleIndex(int16_t angle) { return static_cast<uint16_t>(angle) >> 5; }
// Division truncates toward zero before the mask, so negative angles land elsewhere than in
// UnsignedAngleIndex: -33 gives -1, masked to 2047, while the unsigned index of -33 (65503 >> 5)
// is 2046.
int SignedAngleIndex(int16_t angle) { return (angle / 32) & (DSP1_TABLE_ENTRIES - 1); }

// Uses 6.2832 rather than pi, so a quarter turn, 16384, maps to 1.5708.
double Radians(int16_t angle) { return angle * DSP1_TWO_PI_APPROX / 65536; }
// Divides by the same 6.2832 as Radians, so a round trip returns the word angle apart from
// rounding.
double FromRadians(double radians) { return radians * 65536 / DSP1_TWO_PI_APPROX; }

// (x cos + y sin, y cos - x sin) for table index i, each truncated to a word.
void RotateWords(int16_t x, int16_t y, int i, int16_t& outX, int16_t& outY)
{
    // Dsp1Word truncates toward zero and keeps the low 16 bits, so a sum beyond a word wraps
    // rather than clamps.
    outX = Dsp1Word(x * Dsp1CosTable[i] + y * Dsp1SinTable[i]);
    outY = Dsp1Word(y * Dsp1CosTable[i] - x * Dsp1SinTable[i]);
}

} // namespace

void Dsp1Multiply(const int16_t* parameters, int16_t* results)
{
    // Two words multiply to at most 2^30 in magnitude, so the int32 product cannot overflow; 16384
    // * 16384 = 2^28, shifted by 15 gives 8192.
    const int32_t product = parameters[0] * parameters[1];
    // Toward zero: an arithmetic shift alone would round -1 down to -1.
    results[0] = static_cast<int16_t>((product < 0 ? product + 32767 : product) >> 15);
}

// Mantissa parameters[0] over 32768 times 2^parameters[1] is inverted: the reciprocal of the
// mantissa is halved until it fits below 1 in magnitude, and each halving is added back to the
// negated exponent. For 16384 with exponent 0: f = 2.0, halved twice to 0.5, giving 16384 with
// exponent 2. A zero mantissa skips the division and both loops, giving 0 and the negated
// exponent.
void Dsp1Inverse(const int16_t* parameters, int16_t* results)
{
    int16_t exponent = static_cast<int16_t>(-parameters[1]);
    float f = static_cast<float>(parameters[0] / 32768.0);
    if (f != 0.0f) f = 1.0f / f;
    if (f > 0) {
        while (f >= 1.0f) {
            f = static_cast<float>(f * 0.5);
            exponent++;
        }
    } else {
        // The negative loop keeps -1.0 itself, which scales to -32768 and still fits, while the
        // positive loop stops below 1.0 so 32768 is never produced.
        while (f < -1.0f) {
            f = static_cast<float>(f * 0.5);
            exponent++;
        }
    }
    results[0] = Dsp1Word(f * 32768.0f);
    results[1] = exponent;
}

void Dsp1Triangle(const int16_t* parameters, int16_t* results)
{
    // Uses the exact pi, unlike Radians; angle 16384 gives pi/2.
    const double theta = (parameters[0] * 2) * std::numbers::pi / 65536;
    // The radius is read unsigned, so a word of -1 counts as 65535.
    const uint16_t radius = static_cast<uint16_t>(parameters[1]);
    results[0] = Dsp1Word(std::sin(theta) * radius);
    results[1] = Dsp1Word(std::cos(theta) * radius);
}

// Example: (1, 2, 3) sums to 14, doubled to 28, giving low word 28 and high word 0.
void Dsp1Radius(const int16_t* parameters, int16_t* results)
{
    // Three squares of -32768 pass 2^31: the sum wraps modulo 2^32 as on the chip.
    uint32_t sum = 0;
    for (int i = 0; i < 3; i++)
        sum += static_cast<uint32_t>(parameters[i] * parameters[i]);
    sum *= 2;
    results[0] = static_cast<int16_t>(sum & 0xFFFF);
    results[1] = static_cast<int16_t>(sum >> 16);
}

void Dsp1Range(const int16_t* parameters, int16_t* results)
{
    // Squares are taken in double, so nothing wraps; the result clamps instead: (200, 0, 0, 0)
    // gives 40000, saturated to 32767.
    const double x = parameters[0], y = parameters[1], z = parameters[2], r = parameters[3];
    results[0] = Dsp1Saturate(x * x + y * y + z * z - r * r);
}

void Dsp1Distance(const int16_t* parameters, int16_t* results)
{
    // Summed in 64 bits: three squares near 2^30 would overflow a 32-bit sum.
    int64_t sum = 0;
    for (int i = 0; i < 3; i++)
        sum += parameters[i] * parameters[i];
    // Example: (3, 4, 0) gives sqrt(25) = 5.
    results[0] = Dsp1Word(std::sqrt(static_cast<double>(sum)));
}

void Dsp1Rotate(const int16_t* parameters, int16_t* results)
{
    // The angle goes through the unsigned index, so it spans a full turn with no sign handling.
    RotateWords(parameters[1], parameters[2], UnsignedAngleIndex(parameters[0]), results[0], results[1]);
}

// Three rotations in order, each result truncated to a word before the next: about z on (x, y),
// about y on (x1, z1) with the sine sign opposite to RotateWords, then about x on (y1, z2).
void Dsp1Polar(const int16_t* parameters, int16_t* results)
{
    const int z = UnsignedAngleIndex(parameters[0]);
    const int y = UnsignedAngleIndex(parameters[1]);
    const int x = UnsignedAngleIndex(parameters[2]);
    int16_t x1, y1;
    RotateWords(parameters[3], parameters[4], z, x1, y1);
    const int16_t z1 = parameters[5];
    const int16_t x2 = Dsp1Word(x1 * Dsp1CosTable[y] - z1 * Dsp1SinTable[y]);
    const int16_t z2 = Dsp1Word(x1 * Dsp1SinTable[y] + z1 * Dsp1CosTable[y]);
    results[0] = x2;
    RotateWords(y1, z2, x, results[1], results[2]);
}

// The three rates u, f and l are turned into radians and applied to the current angles. The 1/cos
// and tan of the x angle grow without bound near a quarter turn, which Dsp1Trunc saturates.
// Wrapping to the low 16 bits keeps results on the word's full-turn circle.
void Dsp1Gyrate(const int16_t* parameters, int16_t* results)
{
    const double zAngle = Radians(parameters[0]);
    const double xAngle = Radians(parameters[1]);
    const double yAngle = Radians(parameters[2]);
    const double u = Radians(parameters[3]);
    const double f = Radians(parameters[4]);
    const double l = Radians(parameters[5]);
    const double cosY = std::cos(yAngle), sinY = std::sin(yAngle);
    results[0] = Dsp1Word(FromRadians(zAngle + (1 / std::cos(xAngle)) * (u * cosY - f * sinY)));
    results[1] = Dsp1Word(FromRadians(xAngle + u * sinY + f * cosY));
    results[2] = Dsp1Word(FromRadians(yAngle - std::tan(xAngle) * (u * cosY + f * sinY) + l));
}

// Writes no result words, only attitude Which (0 to 2 for A to C). The matrix is Rx * Ry * Rz from
// the tables, and parameter 0 over 32768 becomes the scale.
template <int Which> void Dsp1AttitudeCommand(const int16_t* parameters, int16_t* /*results*/)
{
    Dsp1Attitude& attitude = Dsp1Chip.Attitudes[Which];
    const int z = SignedAngleIndex(parameters[1]);
    const int y = SignedAngleIndex(parameters[2]);
    const int x = SignedAngleIndex(parameters[3]);
    const double cx = Dsp1CosTable[x], sx = Dsp1SinTable[x];
    const double cy = Dsp1CosTable[y], sy = Dsp1SinTable[y];
    const double cz = Dsp1CosTable[z], sz = Dsp1SinTable[z];
    const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    double rxy[3][3];
    // rx * ry is formed first and then multiplied by rz; matrix products do not commute, so
    // swapping the order changes every later Subjective, Objective and Scalar.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            rxy[r][c] = rx[r][0] * ry[0][c] + rx[r][1] * ry[1][c] + rx[r][2] * ry[2][c];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            attitude.Matrix[r][c] = rxy[r][0] * rz[0][c] + rxy[r][1] * rz[1][c] + rxy[r][2] * rz[2][c];
    attitude.Scale = parameters[0] / 32768.0;
}

// The row vector (f, l, u) times Matrix, halved and scaled; with an identity matrix and Scale 0.5,
// f = 1000 gives 1000 / 2 * 0.5 = 250.
template <int Which> void Dsp1Subjective(const int16_t* parameters, int16_t* results)
{
    const Dsp1Attitude& attitude = Dsp1Chip.Attitudes[Which];
    const auto& m = attitude.Matrix;
    const double f = parameters[0], l = parameters[1], u = parameters[2];
    for (int c = 0; c < 3; c++)
        results[c] = Dsp1Word((f * m[0][c] + l * m[1][c] + u * m[2][c]) / 2 * attitude.Scale);
}

// Multiplies by the inverse matrix built from cofactors over the determinant. This undoes
// Subjective's rotation but again halves and scales rather than reversing them.
template <int Which> void Dsp1Objective(const int16_t* parameters, int16_t* results)
{
    const Dsp1Attitude& attitude = Dsp1Chip.Attitudes[Which];
    const auto& m = attitude.Matrix;
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * e * i + b * f * g + c * d * h - g * e * c - h * f * a - i * d * b;
    // A singular matrix, including the all-zero attitudes at program start, passes the inputs
    // through unchanged.
    if (det == 0) {
        for (int k = 0; k < 3; k++)
            results[k] = parameters[k];
        return;
    }
    const double n[3][3] = {
        {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
        {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
        {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det},
    };
    const double x = parameters[0], y = parameters[1], z = parameters[2];
    for (int k = 0; k < 3; k++)
        results[k] = Dsp1Word((x * n[0][k] + y * n[1][k] + z * n[2][k]) / 2 * attitude.Scale);
}

template <int Which> void Dsp1Scalar(const int16_t* parameters, int16_t* results)
{
    const auto& m = Dsp1Chip.Attitudes[Which].Matrix;
    // The dot product with row 0 only, with no halving or scale, unlike Subjective.
    results[0] = Dsp1Word(parameters[0] * m[0][0] + parameters[1] * m[0][1] + parameters[2] * m[0][2]);
}

// Explicit instantiations let the header's template declarations link for attitudes A, B and C.
template void Dsp1AttitudeCommand<0>(const int16_t*, int16_t*);
template void Dsp1AttitudeCommand<1>(const int16_t*, int16_t*);
template void Dsp1AttitudeCommand<2>(const int16_t*, int16_t*);
template void Dsp1Subjective<0>(const int16_t*, int16_t*);
template void Dsp1Subjective<1>(const int16_t*, int16_t*);
template void Dsp1Subjective<2>(const int16_t*, int16_t*);
template void Dsp1Objective<0>(const int16_t*, int16_t*);
template void Dsp1Objective<1>(const int16_t*, int16_t*);
template void Dsp1Objective<2>(const int16_t*, int16_t*);
template void Dsp1Scalar<0>(const int16_t*, int16_t*);
template void Dsp1Scalar<1>(const int16_t*, int16_t*);
template void Dsp1Scalar<2>(const int16_t*, int16_t*);
