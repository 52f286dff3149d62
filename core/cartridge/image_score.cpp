#include "core/cartridge/image_score.h"

namespace {

bool Printable(uint8_t c) { return c >= 32 && c <= 126; }

bool AllPrintable(const uint8_t* bytes, int count)
{
    for (int i = 0; i < count; i++)
        if (!Printable(bytes[i])) return false;
    return true;
}

} // namespace

int ScoreHeader(const uint8_t* romImage, int32_t romSize, bool hiRom, bool headerSkip)
{
    const uint8_t* page =
        romImage + (hiRom ? HIROM_HEADER_PAGE : LOROM_HEADER_PAGE) + (headerSkip ? 0x200 : 0);
    const int complement = page[0xDC] | page[0xDD] << 8;
    const int checksum = page[0xDE] | page[0xDF] << 8;
    int score = 0;
    if (complement + checksum == 0xFFFF) score += 2;
    if (page[0xDA] == 0x33) score += 2; // extended header present
    if ((page[0xD5] & 0x0F) < 4) score += 2;
    if (!hiRom && romSize <= 16 * 1024 * 1024) score += 2;
    if (!(page[0xFD] & 0x80)) score -= 4; // reset vector below $8000
    if (hiRom && romSize > 3 * 1024 * 1024) score += 4;
    // The size code as a shift, with the shift count taken mod 32 as the processor does: only
    // codes 7-12 (up to 32 Mbit) and the codes whose shift reaches bit 31 pass.
    const int32_t sizeTerm = static_cast<int32_t>(1u << ((page[0xD7] - 7) & 31));
    if (sizeTerm > 48) score -= 1;
    if (!AllPrintable(page + 0xB0, 6)) score -= 1;  // maker and game codes
    if (!AllPrintable(page + 0xC0, 22)) score -= 1; // title and map mode
    return score;
}
