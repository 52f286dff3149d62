// Writes the internal header's checksum and complement into a linked LoROM image: the 16-bit sum
// of every byte, computed with the two fields holding $FFFF/$0000 (their bytes always add up to
// $1FE, whatever the checksum turns out to be). The image size must be a power of two.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_fix_checksum IMAGE\n");
        return 2;
    }
    std::vector<unsigned char> image;
    {
        std::ifstream in(argv[1], std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    constexpr size_t HEADER_OFFSET = 0x7FC0;
    const size_t sizeBytes = image.size();
    if (sizeBytes < 0x8000 || (sizeBytes & (sizeBytes - 1)) != 0) {
        std::fprintf(stderr, "demo_fix_checksum: %s is not a LoROM image of a power-of-two size\n", argv[1]);
        return 1;
    }
    unsigned char* fields = &image[HEADER_OFFSET + 0x1C];
    fields[0] = fields[1] = 0xFF;
    fields[2] = fields[3] = 0x00;
    unsigned sum = 0;
    for (unsigned char byte : image)
        sum += byte;
    const unsigned checksum = sum & 0xFFFF;
    const unsigned complement = checksum ^ 0xFFFF;
    fields[0] = complement & 0xFF;
    fields[1] = complement >> 8;
    fields[2] = checksum & 0xFF;
    fields[3] = checksum >> 8;
    const std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        if (!out) {
            std::fprintf(stderr, "demo_fix_checksum: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    return std::rename(temporary.c_str(), argv[1]) == 0 ? 0 : 1;
}
