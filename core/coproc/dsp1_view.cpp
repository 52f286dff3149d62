// The DSP-1's ground-plane projection: Parameter sets up the eye and view angles, Raster gives the
// Mode 7 matrix terms for successive screen lines, Project maps a ground point to the screen and
// Target a screen point to the ground.
#include "core/coproc/dsp1_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Screen distances from here up mean the view is reversed; the chip mirrors them below it.
constexpr int16_t REVERSED_SCREEN_DISTANCE = 0x7880;
// Mirrors around 0x7880 (half of 0xF100): a distance of 0x7880 stays 0x7880, and 0x7FFF becomes
// 0x7101.
constexpr int32_t REVERSED_MIRROR = 0xF100;
// The band of screen distances for which the chip moves the vanishing line.
constexpr int32_t VERTICAL_OFFSET_LOW = 0x3880;
constexpr int32_t VERTICAL_OFFSET_HIGH = 0x7880;
// A quarter turn; subtracting it makes a zenith of 0x4000 give tan(0), a vanishing line of 0.
constexpr int32_t ZENITH_HORIZONTAL = 0x4000;
constexpr int32_t ZENITH_VERTICAL_OFFSET = 0x7880;
// The view never looks closer to the horizon than this.
constexpr double STEEPEST_ZENITH_RADIANS = -0.15;
constexpr int16_t SCREEN_SHIFT_LINES = 0x26;
// Lines below the screen: Project reports a point behind the eye there.
constexpr int16_t PROJECT_BEHIND_V = 224;

// Takes int32 so differences such as ZenithAngle - 0x4000 can be negative.
double WordRadians(int32_t angle) { return angle * DSP1_TWO_PI_APPROX / 65536; }
double ClampToWord(double x) { return std::clamp(x, -32768.0, 32767.0); }

// Low 16 bits of a double converted to an unsigned integer; out-of-range values saturate first.
int16_t UnsignedWord(double x)
{
    if (std::isnan(x)) return 0;
    // The clamp keeps the int64 conversion within its range of about 9.22e18 before the low 16
    // bits are kept.
    const double clamped = std::clamp(x, -9.2e18, 9.2e18);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(clamped)));
}

} // namespace

void Dsp1Parameter(const int16_t* parameters, int16_t* results)
{
    Dsp1View& view = Dsp1Chip.View;
    view.FocusX = parameters[0];
    view.FocusY = parameters[1];
    view.FocusZ = parameters[2];
    view.LensDistance = parameters[3];
    view.ScreenDistance = parameters[4];
    view.AzimuthAngle = static_cast<uint16_t>(parameters[5]);
    view.ZenithAngle = static_cast<uint16_t>(parameters[6]);

    // Shifting the unsigned angles by 5 gives indices 0 to 2047 with no mask needed.
    const int z = view.ZenithAngle >> 5, a = view.AzimuthAngle >> 5;
    const double dx = Dsp1SinTable[z] * Dsp1SinTable[a];
    const double dy = Dsp1SinTable[z] * Dsp1CosTable[a];
    const double dz = -Dsp1CosTable[z];
    // The eye sits LensDistance back from the focus along the view direction built from sin and
    // cos of the zenith and azimuth.
    view.EyeX = view.FocusX - dx * view.LensDistance;
    view.EyeY = view.FocusY - dy * view.LensDistance;
    view.EyeZ = view.FocusZ - dz * view.LensDistance;

    bool reversed = false;
    int32_t e = view.ScreenDistance;
    int16_t verticalOffset = 0;
    if (view.ScreenDistance >= REVERSED_SCREEN_DISTANCE) {
        reversed = true;
        e = static_cast<int16_t>(REVERSED_MIRROR - view.ScreenDistance);
    }
    int16_t vanishingLine = Dsp1Word(e * std::tan(WordRadians(view.ZenithAngle - ZENITH_HORIZONTAL)));
    if (e >= VERTICAL_OFFSET_LOW && e <= VERTICAL_OFFSET_HIGH) {
        verticalOffset = Dsp1Word(e * std::tan(WordRadians(view.ZenithAngle - ZENITH_VERTICAL_OFFSET)));
        vanishingLine = static_cast<int16_t>(vanishingLine - verticalOffset);
    }
    if (reversed) verticalOffset = static_cast<int16_t>(-verticalOffset);

    view.ZenithRadians = WordRadians(view.ZenithAngle - ZENITH_HORIZONTAL);
    view.AzimuthRadians = WordRadians(view.AzimuthAngle);
    // The 0.1 never survives: any value above -0.15 is clamped below, so the cotangent at c stays
    // finite.
    if (std::tan(view.ZenithRadians) == 0) view.ZenithRadians = 0.1;
    view.ScreenShift = 0;
    // Clamping to -0.15 moves the drawn horizon; ScreenShift records the lines by which Raster
    // offsets its line numbers.
    if (view.ZenithRadians > STEEPEST_ZENITH_RADIANS) {
        view.ZenithRadians = STEEPEST_ZENITH_RADIANS;
        view.ScreenShift = static_cast<int16_t>(vanishingLine + SCREEN_SHIFT_LINES);
    }
    const double c = 1 / std::tan(view.ZenithRadians);
    const double sinAzimuth = std::sin(view.AzimuthRadians), cosAzimuth = std::cos(view.AzimuthRadians);
    results[0] = verticalOffset;
    results[1] = vanishingLine;
    // Results 2 and 3 are the ground under the focus; the stored GroundPoint is the ground under
    // the eye, kept for Raster's B and D terms.
    results[2] = Dsp1Word(-sinAzimuth * view.FocusZ * c + view.FocusX);
    results[3] = Dsp1Word(cosAzimuth * view.FocusZ * c + view.FocusY);
    view.GroundPointX = ClampToWord(-sinAzimuth * view.EyeZ * c + view.EyeX);
    view.GroundPointY = ClampToWord(cosAzimuth * view.EyeZ * c + view.EyeY);
}

void KorDsp1Ground(double lineDistance, double horizontalOffset)
{
    Dsp1View& view = Dsp1Chip.View;
    // With no screen distance, GroundX and GroundY keep their previous values, which callers then
    // read.
    if (view.ScreenDistance == 0) return;
    const double r = lineDistance / view.ScreenDistance;
    // The chip's approximation of atan(r).
    double theta = view.ZenithRadians - r / (1 + 0.28 * r * r);
    if (std::cos(theta) == 0) theta += 0.001;
    if (std::tan(theta) == 0) theta += 0.001;
    const double phi = view.AzimuthRadians;
    const double tanTheta = std::tan(theta);
    // The line of sight meets the ground EyeZ / tan(theta) from the eye, along the azimuth.
    view.GroundX = -std::sin(phi) * view.EyeZ / tanTheta + view.EyeX;
    view.GroundY = std::cos(phi) * view.EyeZ / tanTheta + view.EyeY;
    // Slant distance over ScreenDistance gives ground units per horizontal pixel, applied at right
    // angles to the azimuth.
    const double w = (view.EyeZ / std::sin(theta)) / view.ScreenDistance;
    const double across = phi + std::numbers::pi / 2;
    view.GroundX += -std::sin(across) * w * horizontalOffset;
    view.GroundY += std::cos(across) * w * horizontalOffset;
}

void KorDsp1RasterStep()
{
    Dsp1View& view = Dsp1Chip.View;
    if (view.RasterLine == 0) {
        view.RasterLine = 1;
        return;
    }
    const double line = view.RasterLine - view.ScreenShift;
    KorDsp1Ground(line, 0);
    const double g0x = view.GroundX, g0y = view.GroundY;
    KorDsp1Ground(line, -128);
    const double g1x = view.GroundX, g1y = view.GroundY;
    KorDsp1Ground(line, 127);
    const double g2x = view.GroundX, g2y = view.GroundY;
    // A and C are the ground span from pixel -128 to +127; B and D are the centre's offset from
    // the eye's ground point per line, times 256.
    view.RasterA = Dsp1Saturate(g2x - g1x);
    view.RasterC = Dsp1Saturate(g2y - g1y);
    if (line != 0) {
        view.RasterB = Dsp1Saturate((g0x - view.GroundPointX) / line * 256);
        view.RasterD = Dsp1Saturate((g0y - view.GroundPointY) / line * 256);
    } else {
        // The line equal to ScreenShift would divide by zero.
        view.RasterB = view.RasterD = 0;
    }
    // A later step without a new Raster command takes the next line; Raster itself overwrites
    // RasterLine first.
    view.RasterLine = static_cast<int16_t>(view.RasterLine + 1);
}

void Dsp1Raster(const int16_t* parameters, int16_t* results)
{
    Dsp1View& view = Dsp1Chip.View;
    view.RasterLine = parameters[0];
    KorDsp1RasterStep();
    results[0] = view.RasterA;
    results[1] = view.RasterB;
    results[2] = view.RasterC;
    results[3] = view.RasterD;
}

void Dsp1Project(const int16_t* parameters, int16_t* results)
{
    const Dsp1View& view = Dsp1Chip.View;
    const double dX = parameters[0] - view.FocusX;
    const double dY = parameters[1] - view.FocusY;
    const double dZ = parameters[2] - view.FocusZ;
    // Rotates the offset from the focus by a half turn minus the azimuth, then by minus the
    // zenith; the int difference can be negative, and truncating division then the mask wrap it
    // into 0 to 2047.
    const int j = ((32768 - view.AzimuthAngle) / 32) & (DSP1_TABLE_ENTRIES - 1);
    const double p = dX * Dsp1CosTable[j] - dY * Dsp1SinTable[j];
    const double q = dX * Dsp1SinTable[j] + dY * Dsp1CosTable[j];
    const int k = ((0 - view.ZenithAngle) / 32) & (DSP1_TABLE_ENTRIES - 1);
    const double q2 = q * Dsp1CosTable[k] - dZ * Dsp1SinTable[k];
    const double r2 = q * Dsp1SinTable[k] + dZ * Dsp1CosTable[k] - view.LensDistance;
    // Negative r2 (depth past the lens distance) means in front; the third result is 256 *
    // ScreenDistance / depth, so ScreenDistance 256 with r2 = -256 gives 256.
    if (r2 < 0) {
        results[0] = Dsp1Word(p * view.ScreenDistance / r2);
        results[1] = Dsp1Word(q2 * view.ScreenDistance / r2);
        results[2] = UnsignedWord(256.0 * view.ScreenDistance / -r2);
    } else {
        // Not in front of the eye.
        results[0] = 0;
        results[1] = PROJECT_BEHIND_V;
        // All ones in the word.
        results[2] = static_cast<int16_t>(0xFFFF);
    }
}

void Dsp1Target(const int16_t* parameters, int16_t* results)
{
    const Dsp1View& view = Dsp1Chip.View;
    // Parameter 1 is the line distance and parameter 0 the horizontal offset, the reverse of
    // KorDsp1Ground's argument order.
    KorDsp1Ground(parameters[1], parameters[0]);
    results[0] = Dsp1Word(view.GroundX);
    results[1] = Dsp1Word(view.GroundY);
}
