// The NEC chips' programs as players keep them: which chip each cartridge holds, the file names
// and sizes accepted, and the conversion of a file's bytes into program words and data ROM words.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/coproc/nec_dsp.h"

enum class NecProgram : uint8_t { None, Dsp1, Dsp1B, Dsp2, Dsp3, Dsp4, St010, St011 };

struct NecProgramInfo {
    const char* ChipName; // as the info line shows it: "DSP1", "DSP2", "ST010"...
    const char* FileStem; // "dsp1": dsp1.rom, or dsp1.program.rom + dsp1.data.rom
    NecModel Model;
    uint32_t MasterCyclesPerTenInstructions; // 21.477 MHz against the chip's clock
};
const NecProgramInfo& NecProgramInfoOf(NecProgram program);

// Program and data ROM sizes in bytes of the plain 24-bit and 16-bit files.
uint32_t NecProgramFileBytes(NecModel model);
uint32_t NecDataFileBytes(NecModel model);

struct NecFirmwareImage {
    std::vector<uint32_t> Program;
    std::vector<uint16_t> DataRom;
};
// A combined file (program then data ROM: the plain size, or for the uPD77C25 also the 10 KB form
// whose opcodes are padded to 4 bytes) or a program and a data file. The byte order is found by
// the "JRQM $" word every original program holds in its first four words, little-endian when it is
// not there. False with a message when the sizes fit no form.
bool KorParseNecFirmware(NecModel model, const std::vector<uint8_t>& combined, NecFirmwareImage& image,
                         std::string& problem);
bool KorParseNecFirmwarePair(NecModel model, const std::vector<uint8_t>& program,
                             const std::vector<uint8_t>& data, NecFirmwareImage& image, std::string& problem);
