// The frame counter and its font. Glyphs are 8 pixels wide and 9 high; the font is six bands of
// 16 glyphs side by side, nine strings of 128 characters per band: "#" is a white pixel, "." a
// black one and a space leaves the picture alone. The black ring keeps the text readable on any
// background, and as the counter is drawn after all layers, windows, colour math and brightness
// never touch it.
#include "core/picture/frame_counter.h"

#include <cstdio>

#include "core/memory/memory_map.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"

namespace {

// Each glyph takes 8 characters of a font string, so a band row of 16 glyphs spans 128 characters.
constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 9;
// Codes 0x20 through 0x7F inclusive make 96 glyphs, exactly six bands of 16.
constexpr int FIRST_CODE = 0x20;
constexpr int LAST_CODE = 0x7F;
// Six bands of nine rows each give the 54 strings in FONT.
constexpr int FONT_STRINGS = 54;
// Neighbouring glyphs share a column where the outline of one meets the next.
constexpr int GLYPH_ADVANCE = 7;
// Frame-buffer column of the first counter glyph's left edge.
constexpr int COUNTER_COLUMN = 8;
constexpr int COUNTER_LINES_FROM_BOTTOM = 10;
// Only the first five characters are drawn, which fits "dd/dd" when both numbers are under 100.
constexpr int COUNTER_CHARACTERS = 5;
// In the 5:6:5 layout 0xFFFF sets every red, green and blue bit, and 0x0000 clears them all.
constexpr uint16_t WHITE = 0xFFFF, BLACK = 0x0000;

// Band b holds codes 0x20 + 16 b .. 0x2F + 16 b; strings 9 b .. 9 b + 8 are its rows, top first.
const char* const FONT[FONT_STRINGS] = {
    "          .      . .      . .     ...    .  .     .       .        .     .                              "
    "                        ",
    "         .#.    .#.#.    .#.#.   .###.  .#..#.   .#.     .#.      .#.   .#.      . .      .             "
    "                    .   ",
    "         .#.    .#.#.   .####.  .#.#.    ..#.   .#.#.    .#.     .#.     .#.    .#.#.    .#.            "
    " ...               .#.  ",
    "         .#.     . .     .#.#.   .##.    .#..    .#..   .#.      .#.     .#.     .#.    .###.           "
    ".###.             .#.   ",
    "         .#.            .####.   ..##.  .#..#.  .#.##.   .       .#.     .#.    .#.#.    .#.      .     "
    " ...             .#.    ",
    "          .              .#.#.  .###.    .  .   .#.#.            .#.     .#.     . .      .      .#.    "
    "         .      .#.     ",
    "         .#.              . .    .#.             .#.#.            .#.   .#.                     .#.     "
    "        .#.      .      ",
    "          .                       .               . .              .     .                       .      "
    "         .              ",
    "                                                                                                        "
    "                        ",
    "  .       .       ..     ....      .     ....     ..     ....     ..      ..                       .    "
    "         .        ..    ",
    " .#.     .#.     .##.   .####.    .#.   .####.   .##.   .####.   .##.    .##.    .        .       .#.   "
    " ...    .#.      .##.   ",
    ".#.#.   .##.    .#..#.   ...#.   .##.   .#...   .#..     ...#.  .#..#.  .#..#.  .#.      .#.     .#.    "
    ".###.    .#.    .#..#.  ",
    ".#.#.    .#.     . .#.   .##.   .#.#.   .###.   .###.     .#.    .##.   .#..#.   .        .     .#.     "
    " ...      .#.    ..#.   ",
    ".#.#.    .#.      .#.    ...#.  .####.   ...#.  .#..#.    .#.   .#..#.   .###.   .        .      .#.    "
    ".###.    .#.     .#.    ",
    ".#.#.    .#.     .#..   .#..#.   ..#.   .#..#.  .#..#.   .#.    .#..#.    ..#.  .#.      .#.      .#.   "
    " ...    .#.       .     ",
    " .#.    .###.   .####.   .##.     .#.    .##.    .##.    .#.     .##.    .##.    .      .#.        .    "
    "         .       .#.    ",
    "  .      ...     ....     ..       .      ..      ..      .       ..      ..             .              "
    "                  .     ",
    "                                                                                                        "
    "                        ",
    "  ..      ..     ...      ..     ...     ....    ....     ..     .  .    ...       ..    .  .    .      "
    " .   .   .  .     ..    ",
    " .##.    .##.   .###.    .##.   .###.   .####.  .####.   .##.   .#..#.  .###.     .##.  .#..#.  .#.     "
    ".#. .#. .#..#.   .##.   ",
    ".#..#.  .#..#.  .#..#.  .#..#.  .#..#.  .#...   .#...   .#...   .#..#.   .#.       .#.  .#.#.   .#.     "
    ".##.##. .##.#.  .#..#.  ",
    ".#.##.  .#..#.  .###.   .#. .   .#..#.  .###.   .###.   .#.##.  .####.   .#.       .#.  .##.    .#.     "
    ".#.#.#. .#.##.  .#..#.  ",
    ".#.##.  .####.  .#..#.  .#. .   .#..#.  .#..    .#..    .#..#.  .#..#.   .#.     . .#.  .#.#.   .#.     "
    ".#...#. .#..#.  .#..#.  ",
    ".#...   .#..#.  .#..#.  .#..#.  .#..#.  .#...   .#.     .#..#.  .#..#.   .#.    .#..#.  .#..#.  .#...   "
    ".#. .#. .#..#.  .#..#.  ",
    " .###.  .#..#.  .###.    .##.   .###.   .####.  .#.      .###.  .#..#.  .###.    .##.   .#..#.  .####.  "
    ".#. .#. .#..#.   .##.   ",
    "  ...    .  .    ...      ..     ...     ....    .        ...    .  .    ...      ..     .  .    ....   "
    " .   .   .  .     ..    ",
    "                                                                                                        "
    "                        ",
    " ...      ..     ...      ...    ...     .  .    .  .    .   .   .  .    . .     ....    ..      .      "
    " ..       .             ",
    ".###.    .##.   .###.    .###.  .###.   .#..#.  .#..#.  .#. .#. .#..#.  .#.#.   .####.  .##.    .#.     "
    ".##.     .#.            ",
    ".#..#.  .#..#.  .#..#.  .#...    .#.    .#..#.  .#..#.  .#. .#. .#..#.  .#.#.    ...#.  .#.      .#.    "
    " .#.    .#.#.           ",
    ".#..#.  .#..#.  .#..#.   .##.    .#.    .#..#.  .#..#.  .#...#.  .##.    .#.      .#.   .#.       .#.   "
    " .#.     . .            ",
    ".###.   .#..#.  .###.     ..#.   .#.    .#..#.  .#..#.  .#.#.#. .#..#.   .#.     .#.    .#.        .#.  "
    " .#.                    ",
    ".#..    .#.#.   .#.#.    ...#.   .#.    .#..#.   .#.#.  .##.##. .#..#.   .#.    .#...   .#.         .   "
    " .#.             ....   ",
    ".#.      .#.#.  .#..#.  .###.    .#.     .##.     .#.   .#. .#. .#..#.   .#.    .####.  .##.            "
    ".##.            .####.  ",
    " .        . .    .  .    ...      .       ..       .     .   .   .  .     .      ....    ..             "
    " ..              ....   ",
    "                                                                                                        "
    "                        ",
    " .               .                  .              .             .        .        .     .       ..     "
    "                        ",
    ".#.       ..    .#.       ..       .#.    ..      .#.     ...   .#.      .#.      .#.   .#.     .##.    "
    " .. .    ...      ..    ",
    " .#.     .##.   .#..     .##.     ..#.   .##.    .#.     .###.  .#..     ..       ..    .#..     .#.    "
    ".##.#.  .###.    .##.   ",
    "  .       ..#.  .###.   .#..     .###.  .#..#.  .###.   .#..#.  .###.   .##.     .##.   .#.#.    .#.    "
    ".#.#.#. .#..#.  .#..#.  ",
    "         .###.  .#..#.  .#.     .#..#.  .####.   .#.    .#..#.  .#..#.   .#.      .#.   .##.     .#.    "
    ".#.#.#. .#..#.  .#..#.  ",
    "        .#..#.  .#..#.  .#..    .#..#.  .#...    .#.     .###.  .#..#.   .#.      .#.   .#.#.    .#.    "
    ".#.#.#. .#..#.  .#..#.  ",
    "         .###.  .###.    .##.    .###.   .##.    .#.      ..#.  .#..#.   .#.     ..#.   .#.#.    .#.    "
    ".#...#. .#..#.   .##.   ",
    "          ...    ...      ..      ...     ..      .      .##.    .  .     .     .##.     . .      .     "
    " .   .   .  .     ..    ",
    "                                                          ..                     ..                     "
    "                        ",
    "                                  .                                                        .     .      "
    " .               ....   ",
    " ...      ...    . .      ...    .#.     .  .    . .     .   .   .  .    .  .    ....     .#.   .#.     "
    ".#.       . .   .####.  ",
    ".###.    .###.  .#.#.    .###.   .#.    .#..#.  .#.#.   .#. .#. .#..#.  .#..#.  .####.   .#.    .#.     "
    " .#.     .#.#.  .#..#.  ",
    ".#..#.  .#..#.  .##.    .#...   .###.   .#..#.  .#.#.   .#...#.  .##.   .#..#.   ..#.   .##.    .#.     "
    " .##.   .#.#.   .#..#.  ",
    ".#..#.  .#..#.  .#.      .##.    .#.    .#..#.  .#.#.   .#.#.#.  .##.   .#..#.   .#.     .#.    .#.     "
    " .#.     . .    .#..#.  ",
    ".###.    .###.  .#.      ...#.   .#.    .#..#.  .#.#.   .#.#.#. .#..#.   .###.  .#...    .#.    .#.     "
    " .#.            .#..#.  ",
    ".#..      ..#.  .#.     .###.     .#.    .###.   .#.     .#.#.  .#..#.    ..#.  .####.    .#.   .#.     "
    ".#.             .####.  ",
    ".#.        .#.   .       ...       .      ...     .       . .    .  .    .##.    ....      .     .      "
    " .               ....   ",
    " .          .                                                             ..                            "
    "                        ",
};

} // namespace

// Finds the glyph's band from the code's high nibble and its column within the band from the low
// nibble, then copies its 8x9 cell one pixel at a time. Each row and each pixel is clipped on its
// own, so a glyph hanging off any edge still draws its visible part.
void KorDrawGlyph(int column, int line, int code)
{
    // Rejecting codes outside the font keeps band within 0..5, so the FONT index never leaves the
    // 54 strings.
    if (code < FIRST_CODE || code > LAST_CODE) return;
    // The bands start at code 0x20, so the high nibble 2..7 maps to band 0..5; for 'A' (0x41) the
    // band is 4 - 2 = 2 and the column is 1 * 8 = 8, so its rows are FONT[18..26] from character
    // 8.
    const int band = ((code >> 4) & 7) - 2;
    const int firstColumn = (code & 15) * GLYPH_WIDTH;
    for (int row = 0; row < GLYPH_HEIGHT; row++) {
        const int y = line + row;
        // Rows are clipped against the buffer's full 239 lines, not against OutputHeight, so a
        // glyph placed below the current output height is still written if it fits the buffer.
        if (y < 0 || y >= FRAME_MAX_LINES) continue;
        // The cell's row is the nine-string block of its band plus the row number, offset to the
        // glyph's first character.
        const char* source = FONT[band * GLYPH_HEIGHT + row] + firstColumn;
        for (int i = 0; i < GLYPH_WIDTH; i++) {
            const int x = column + i;
            // Pixels left of column 0 or right of column 255 are skipped, so a negative column
            // clips the glyph instead of wrapping onto the previous line.
            if (x < 0 || x >= FRAME_WIDTH) continue;
            // Only '#' and '.' write a pixel; a space, or any other character, leaves the picture
            // as it was, which gives the glyph a transparent background outside its black ring.
            if (source[i] == '#')
                FrameBuffer[y * FRAME_WIDTH + x] = WHITE;
            else if (source[i] == '.')
                FrameBuffer[y * FRAME_WIDTH + x] = BLACK;
        }
    }
}

// Formats the two counts and draws them glyph by glyph over the frame buffer at a fixed place near
// the bottom-left corner. It must run after the picture is finished, or later drawing would cover
// it.
void KorDrawFrameCounter()
{
    // snprintf never writes past the 24 bytes, and every result ends with a terminator.
    char text[24];
    // %02d pads each number to at least two digits, so 7 drawn frames at 60 per second gives
    // "07/60"; three-digit values give more than five characters, and the cap below cuts, for
    // example, "120/60" to "120/6".
    std::snprintf(text, sizeof text, "%02d/%02d", static_cast<int>(Render.FramesDrawnShown),
                  static_cast<int>(MemoryMap.FramesPerSecond));
    // The line depends on the current output height, so the counter follows the bottom edge when
    // the picture is 224 or 239 lines high.
    const int line = static_cast<int>(Render.OutputHeight) - COUNTER_LINES_FROM_BOTTOM;
    // The loop stops at the terminator or after five characters, whichever comes first, so a
    // shorter string draws fewer glyphs.
    for (int i = 0; i < COUNTER_CHARACTERS && text[i]; i++) {
        // Glyph i starts at column 8 + 7i, so five glyphs start at columns 8, 15, 22, 29 and 36
        // and cover columns 8 to 43, each overlapping its neighbour by one column. The cast hands
        // over the byte as 0..255 rather than a possibly negative char.
        KorDrawGlyph(COUNTER_COLUMN + i * GLYPH_ADVANCE, line, static_cast<unsigned char>(text[i]));
    }
}
