// The Cx4 functions of the two games, by entry point (fullsnes, "Capcom CX4 - Functions": the
// programs sit at $02:8000-$02:9FFF, page:word $0000:00-$000F:FF with base $028000, the same in
// both games except a ROM bank number in the wireframe code).
//
// Dispatch: a start at one of these entry points with the base $028000 runs the function's
// high-level routine, when it has one, instead of the processor; the results are in place at
// once and the busy bit stays set for the routine's charged time. Every other start (another base,
// another word, or an entry point without a routine) runs the processor on the cartridge's program.
//
// Left open by the documentation, and chosen here:
// - For the game functions (sprite building, scaling and rotation, wireframes, trigonometry and the
//   other maths, disintegrate, wave) the documentation gives only the name and entry point: which
//   registers or RAM bytes carry the inputs and results, their number formats and rounding are not
//   documented. These entries have no routine, so the games' own code runs on the processor; a
//   routine guessed from the name would give the two games wrong pictures.
// - The page $0E self tests are defined by their names: those run high-level. Their charged time is
//   the instruction count of the plainest program doing the job (one instruction per master cycle,
//   as the processor runs); the real timing is unknown.
// - A high-level run leaves the processor's own registers (A, the pointers, MH/ML, the page and
//   word) as they were: only the documented results change.
#include "core/coproc/c4_functions.h"

#include <array>

namespace {

// mov A, n; mov R0, A; stop.
constexpr int32_t SET_R0_CYCLES = 3;
// Four set-up words, nine a byte for 2048 bytes, stop.
constexpr int32_t RAM_CHECKSUM_CYCLES = 4 + 2048 * 9 + 1;
// mov A, R0; smul; nop; two moves for each half; stop.
constexpr int32_t SQUARE_CYCLES = 8;
// Two set-up words, five a constant (load, move to ram_dta, three byte stores), stop.
constexpr int32_t IMMEDIATE_CYCLES = 2 + 16 * 5 + 1;
// About sixteen words an entry (fetch, three bytes masked and added, the loop), set-up and stop.
constexpr int32_t ROM_CHECKSUM_CYCLES = 1024 * 16 + 4;

#define C4_SET_R0(n)                                                                                         \
    C4Function { "test_set_r0_to_0" #n "h", 0x0E, 4 * 0x##n, KorC4SetR0ToWordNumber, SET_R0_CYCLES }

constexpr std::array FUNCTIONS = {
    C4Function{"build_oam", 0x00, 0x00, nullptr, 0},
    C4Function{"scale_tiles", 0x01, 0x00, nullptr, 0},
    C4Function{"hires_sqrt", 0x02, 0x00, nullptr, 0},
    C4Function{"sqrt", 0x02, 0x03, nullptr, 0},
    C4Function{"propulsion", 0x02, 0x05, nullptr, 0},
    C4Function{"get_sin", 0x02, 0x07, nullptr, 0},
    C4Function{"get_cos", 0x02, 0x0A, nullptr, 0},
    C4Function{"set_vector_length", 0x02, 0x0D, nullptr, 0},
    C4Function{"triangle1", 0x02, 0x10, nullptr, 0},
    C4Function{"triangle2", 0x02, 0x13, nullptr, 0},
    C4Function{"pythagorean", 0x02, 0x15, nullptr, 0},
    C4Function{"arc_tan", 0x02, 0x1F, nullptr, 0},
    C4Function{"trapezoid", 0x02, 0x22, nullptr, 0},
    C4Function{"multiply", 0x02, 0x25, nullptr, 0},
    C4Function{"transform_coordinates", 0x02, 0x2D, nullptr, 0},
    C4Function{"scale_rotate1", 0x03, 0x00, nullptr, 0},
    C4Function{"transform_lines", 0x05, 0x00, nullptr, 0},
    C4Function{"scale_rotate2", 0x07, 0x00, nullptr, 0},
    C4Function{"draw_wireframe_without_clearing_buffer", 0x08, 0x00, nullptr, 0},
    C4Function{"draw_wireframe_with_clearing_buffer", 0x08, 0x01, nullptr, 0},
    C4Function{"disintegrate", 0x0B, 0x00, nullptr, 0},
    C4Function{"wave", 0x0C, 0x00, nullptr, 0},
    C4_SET_R0(0),
    C4_SET_R0(1),
    C4_SET_R0(2),
    C4_SET_R0(3),
    C4_SET_R0(4),
    C4_SET_R0(5),
    C4_SET_R0(6),
    C4_SET_R0(7),
    C4_SET_R0(8),
    C4_SET_R0(9),
    C4_SET_R0(A),
    C4_SET_R0(B),
    C4_SET_R0(C),
    C4_SET_R0(D),
    C4_SET_R0(E),
    C4_SET_R0(F),
    C4Function{"test_2K_ram_chksum", 0x0E, 0x40, KorC4RamChecksum2K, RAM_CHECKSUM_CYCLES},
    C4Function{"test_square", 0x0E, 0x54, KorC4Square, SQUARE_CYCLES},
    C4Function{"test_immediate_register", 0x0E, 0x5C, KorC4ImmediateRegisters, IMMEDIATE_CYCLES},
    C4Function{"test_3K_rom_chksum", 0x0E, 0x89, KorC4DataRomChecksum, ROM_CHECKSUM_CYCLES},
};

#undef C4_SET_R0

} // namespace

const C4Function* KorC4HighLevelFunction(uint32_t base, uint32_t page, uint32_t word)
{
    if (base != C4_FUNCTIONS_BASE || page > 0x0F) return nullptr;
    for (const C4Function& f : FUNCTIONS)
        if (f.Page == page && f.Word == word) return f.Run ? &f : nullptr;
    return nullptr;
}
