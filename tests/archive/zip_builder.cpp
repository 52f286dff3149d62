/*
 * Builds ZIP archives in memory for the archive tests. The member constructors take the CRC-32 and
 * the uncompressed size from the plain bytes and keep whatever compressed stream they are given.
 * BuildZip writes each local header with its data, then a central directory pointing back at them,
 * then the end record. BitWriter packs hand-made bit streams starting from the least significant
 * bit.
 */
#include "tests/archive/zip_builder.h"

#include <zlib.h>

namespace {
// ZIP fields are little-endian, so the low byte goes first.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
} // namespace

uint32_t Crc32Of(const std::vector<uint8_t>& bytes)
{
    return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::vector<uint8_t> PatternBytes(size_t byteCount, uint32_t seed)
{
    std::vector<uint8_t> bytes(byteCount);
    // The state advances once per 64-byte block, and each byte adds (i % 64) / 8. Bytes 0 to 7 of
    // a block add 0 and bytes 56 to 63 add 7, giving eight runs of eight equal bytes.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < byteCount; i++) {
        if (i % 64 == 0) state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>((state >> 16) + (i % 64) / 8);
    }
    return bytes;
}

ZipMember StoredMember(const std::string& name, const std::vector<uint8_t>& bytes)
{
    return RawMember(name, 0, 0, bytes, bytes);
}

ZipMember DeflatedMember(const std::string& name, const std::vector<uint8_t>& bytes)
{
    z_stream stream{};
    // Negative window bits make raw deflate with no zlib header or checksum, the form stored for
    // method 8; deflateBound sizes the buffer so that one Z_FINISH call finishes.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> packed(deflateBound(&stream, bytes.size()));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return RawMember(name, 8, 0, packed, bytes);
}

// The CRC and the size come from `plain` while the stored data is `compressed`, so a test can pair
// any hand-made stream with the output it expects.
ZipMember RawMember(const std::string& name, uint16_t method, uint16_t flags,
                    const std::vector<uint8_t>& compressed, const std::vector<uint8_t>& plain)
{
    ZipMember member;
    member.Name = name;
    member.Method = method;
    member.Flags = flags;
    member.Crc = Crc32Of(plain);
    member.UncompressedBytes = static_cast<uint32_t>(plain.size());
    member.Data = compressed;
    return member;
}

std::vector<uint8_t> BuildZip(const std::vector<ZipMember>& members, size_t stubBytes)
{
    // Offsets are counted from the end of the 0x90-filled stub, so with a 100-byte stub the first
    // member's offset is still 0.
    std::vector<uint8_t> zip(stubBytes, 0x90);
    std::vector<uint32_t> localOffsets;
    for (const ZipMember& m : members) {
        localOffsets.push_back(static_cast<uint32_t>(zip.size() - stubBytes));
        Put32(zip, 0x04034B50);
        Put16(zip, 20);
        Put16(zip, m.Flags);
        Put16(zip, m.Method);
        Put32(zip, 0); // time and date
        Put32(zip, m.Crc);
        Put32(zip, static_cast<uint32_t>(m.Data.size()));
        Put32(zip, m.UncompressedBytes);
        Put16(zip, static_cast<uint32_t>(m.Name.size()));
        Put16(zip, 0);
        zip.insert(zip.end(), m.Name.begin(), m.Name.end());
        zip.insert(zip.end(), m.Data.begin(), m.Data.end());
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(zip.size() - stubBytes);
    for (size_t i = 0; i < members.size(); i++) {
        const ZipMember& m = members[i];
        Put32(zip, 0x02014B50);
        Put16(zip, 20);
        Put16(zip, 20);
        Put16(zip, m.Flags);
        Put16(zip, m.Method);
        Put32(zip, 0);
        Put32(zip, m.Crc);
        Put32(zip, static_cast<uint32_t>(m.Data.size()));
        Put32(zip, m.UncompressedBytes);
        Put16(zip, static_cast<uint32_t>(m.Name.size()));
        Put16(zip, 0); // extra field
        Put16(zip, 0); // comment
        Put16(zip, 0); // disk
        Put16(zip, 0); // internal attributes
        Put32(zip, 0); // external attributes
        Put32(zip, localOffsets[i]);
        zip.insert(zip.end(), m.Name.begin(), m.Name.end());
    }
    // The end record holds disk numbers 0, the member count twice, then this size and the
    // directory's offset.
    const uint32_t directoryBytes = static_cast<uint32_t>(zip.size() - stubBytes) - directoryOffset;
    Put32(zip, 0x06054B50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, static_cast<uint32_t>(members.size()));
    Put16(zip, static_cast<uint32_t>(members.size()));
    Put32(zip, directoryBytes);
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

void BitWriter::Put(uint32_t value, int bits)
{
    for (int i = 0; i < bits; i++) {
        // When the last byte is full, a new zero byte is added. Bits then fill it from its low
        // end: Put(5, 3) sets bits 0 and 2.
        if (BitsInLastByte == 8) {
            Packed.push_back(0);
            BitsInLastByte = 0;
        }
        // Bits beyond the value's 32 are zeros, so Put(0, 600) writes 600 zero bits without
        // shifting too far.
        const uint32_t bit = i < 32 ? (value >> i) & 1 : 0;
        Packed.back() |= static_cast<uint8_t>(bit << BitsInLastByte);
        BitsInLastByte++;
    }
}

void BitWriter::PutCode(const char* bitsInOrder)
{
    // Characters are taken in order, one bit each, so a code written most significant bit first is
    // sent that way; any character but '1' gives a 0.
    for (const char* bit = bitsInOrder; *bit; bit++)
        Put(*bit == '1' ? 1 : 0, 1);
}

// The copy's last byte has zeros in its unused high bits.
std::vector<uint8_t> BitWriter::Bytes() const { return Packed; }
