// Small hand-made ZIP archives for the loader tests: any method number, flags, CRC and data, so
// that damaged or unusual archives can be made on purpose.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
    std::string Name;
    uint16_t Method = 0;
    uint16_t Flags = 0;
    uint32_t Crc = 0;
    uint32_t UncompressedBytes = 0;
    std::vector<uint8_t> Data; // as stored in the archive
};

ZipMember StoredMember(const std::string& name, const std::vector<uint8_t>& bytes);
ZipMember DeflatedMember(const std::string& name, const std::vector<uint8_t>& bytes);
// A member of any method whose stored data is `compressed` and whose CRC and size are `plain`'s.
ZipMember RawMember(const std::string& name, uint16_t method, uint16_t flags,
                    const std::vector<uint8_t>& compressed, const std::vector<uint8_t>& plain);

// The archive's bytes. `stubBytes` of filler go in front (a self-extractor's program), with the
// directory's offsets counted from the archive proper, as such archives often have them.
std::vector<uint8_t> BuildZip(const std::vector<ZipMember>& members, size_t stubBytes = 0);

uint32_t Crc32Of(const std::vector<uint8_t>& bytes);
// `byteCount` bytes of a repeating, not too compressible pattern that differs with `seed`.
std::vector<uint8_t> PatternBytes(size_t byteCount, uint32_t seed);

// Packs values least significant bit first, as the old ZIP methods read them.
class BitWriter {
  public:
    void Put(uint32_t value, int bits);
    // A Shannon-Fano / Huffman code given as its bits in sending order, e.g. "00001".
    void PutCode(const char* bitsInOrder);
    std::vector<uint8_t> Bytes() const;

  private:
    std::vector<uint8_t> Packed;
    int BitsInLastByte = 8;
};
