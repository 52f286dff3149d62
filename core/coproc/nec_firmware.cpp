// Firmware files of the NEC chips: program words of 24 bits and data ROM words of 16 bits. Files
// come little-endian (newer dumps), big-endian (older dumps) or big-endian with each opcode padded
// to 4 bytes (the oldest 10 KB uPD77C25 dumps).
#include "core/coproc/nec_firmware.h"

#include <array>

namespace {

// 21.477 MHz master clock: DSP-n at 7.6 MHz, ST010 at 11 MHz, ST011 at 15 MHz.
constexpr std::array<NecProgramInfo, 8> Programs = {{
    {"", "", NecModel::Upd77C25, 28},
    {"DSP1", "dsp1", NecModel::Upd77C25, 28},
    {"DSP1B", "dsp1b", NecModel::Upd77C25, 28},
    {"DSP2", "dsp2", NecModel::Upd77C25, 28},
    {"DSP3", "dsp3", NecModel::Upd77C25, 28},
    {"DSP4", "dsp4", NecModel::Upd77C25, 28},
    {"ST010", "st010", NecModel::Upd96050, 20},
    {"ST011", "st011", NecModel::Upd96050, 14},
}};

// The first four words of the program hold this value plus 4 times their index, so word 2 holds
// JRQM_SELF + 8; FindByteOrder uses this to tell byte orders apart.
constexpr uint32_t JRQM_SELF = 0x97C000; // "JRQM $" at word 0; +4 per word

enum class ByteOrder { Little, Big, BigPadded };

// Reads program word `index`: little-endian takes three bytes low first; big-endian takes three
// bytes high first, stepping 3 bytes, or 4 for BigPadded, whose fourth byte is skipped (padded
// word 2 reads bytes 8, 9 and 10). The caller must have checked that the bytes are long enough.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t index, ByteOrder order)
{
    if (order == ByteOrder::Little)
        return bytes[index * 3] | bytes[index * 3 + 1] << 8 | bytes[index * 3 + 2] << 16;
    const size_t stride = order == ByteOrder::BigPadded ? 4 : 3;
    return bytes[index * stride] << 16 | bytes[index * stride + 1] << 8 | bytes[index * stride + 2];
}

// Tries words 0-3 in turn, and for each word tests little-endian before big. A padded file is
// never tested as little-endian. When no word matches, a plain file is taken as little-endian and
// a padded file stays BigPadded.
ByteOrder FindByteOrder(const std::vector<uint8_t>& bytes, bool padded)
{
    const ByteOrder big = padded ? ByteOrder::BigPadded : ByteOrder::Big;
    for (size_t i = 0; i < 4; i++) {
        if (!padded && WordAt(bytes, i, ByteOrder::Little) == JRQM_SELF + 4 * i) return ByteOrder::Little;
        if (WordAt(bytes, i, big) == JRQM_SELF + 4 * i) return big;
    }
    return padded ? ByteOrder::BigPadded : ByteOrder::Little;
}

void Convert(const std::vector<uint8_t>& programBytes, size_t programWords, bool padded,
             const std::vector<uint8_t>& dataBytes, size_t dataOffset, size_t dataWords,
             NecFirmwareImage& image)
{
    // The order found for the program also decides the data ROM's order: any big-endian program
    // form means big-endian data words.
    const ByteOrder order = FindByteOrder(programBytes, padded);
    image.Program.resize(programWords);
    for (size_t i = 0; i < programWords; i++)
        image.Program[i] = WordAt(programBytes, i, order);
    image.DataRom.resize(dataWords);
    const bool bigData = order != ByteOrder::Little;
    for (size_t i = 0; i < dataWords; i++) {
        // The data words start at `dataOffset`, so a combined file can pass the same vector for
        // the program and the data.
        const uint8_t first = dataBytes[dataOffset + i * 2];
        const uint8_t second = dataBytes[dataOffset + i * 2 + 1];
        image.DataRom[i] = static_cast<uint16_t>(bigData ? first << 8 | second : second << 8 | first);
    }
}

} // namespace

// Indexes the table by the enum's value, so the table's entries must stay in the enum's order;
// None gives the entry with empty names.
const NecProgramInfo& NecProgramInfoOf(NecProgram program) { return Programs[static_cast<size_t>(program)]; }

// uPD96050: 49152 program bytes and 4096 data bytes; uPD77C25: 6144 and 2048.
uint32_t NecProgramFileBytes(NecModel model) { return model == NecModel::Upd96050 ? 16384 * 3 : 2048 * 3; }
uint32_t NecDataFileBytes(NecModel model) { return model == NecModel::Upd96050 ? 2048 * 2 : 1024 * 2; }

bool KorParseNecFirmware(NecModel model, const std::vector<uint8_t>& combined, NecFirmwareImage& image,
                         std::string& problem)
{
    const size_t programBytes = NecProgramFileBytes(model);
    const size_t dataBytes = NecDataFileBytes(model);
    const size_t programWords = programBytes / 3;
    // The plain size is tested first. For the uPD77C25 it is 6144 + 2048 = 8192 bytes; the padded
    // form is 2048 x 4 + 2048 = 10240 bytes.
    if (combined.size() == programBytes + dataBytes) {
        Convert(combined, programWords, false, combined, programBytes, dataBytes / 2, image);
        return true;
    }
    if (model == NecModel::Upd77C25 && combined.size() == programWords * 4 + dataBytes) {
        Convert(combined, programWords, true, combined, programWords * 4, dataBytes / 2, image);
        return true;
    }
    // The message names only the plain size, even when the padded form would also have been
    // accepted.
    problem =
        "is " + std::to_string(combined.size()) + " bytes, not " + std::to_string(programBytes + dataBytes);
    return false;
}

bool KorParseNecFirmwarePair(NecModel model, const std::vector<uint8_t>& program,
                             const std::vector<uint8_t>& data, NecFirmwareImage& image, std::string& problem)
{
    const size_t programBytes = NecProgramFileBytes(model);
    const size_t dataBytes = NecDataFileBytes(model);
    // Each file must have exactly its plain size; the padded form is accepted only as a combined
    // file.
    if (program.size() != programBytes || data.size() != dataBytes) {
        problem = "are " + std::to_string(program.size()) + " and " + std::to_string(data.size()) +
                  " bytes, not " + std::to_string(programBytes) + " and " + std::to_string(dataBytes);
        return false;
    }
    Convert(program, programBytes / 3, false, data, 0, dataBytes / 2, image);
    return true;
}
