// IPS patches: records, run-length records, the end marker and truncation, offsets counted with a
// removed copier header, and patches that end early.
#include <gtest/gtest.h>

#include <cstring>

#include "core/cartridge/ips_patch.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

// Builds patch files: Record(offset, bytes), Run(offset, count, byte), End(), raw bytes.
class Patch {
  public:
    Patch() { Raw("PATCH"); }
    Patch& Record(uint32_t offset, const Image& bytes)
    {
        Number(offset, 3).Number(static_cast<uint32_t>(bytes.size()), 2);
        for (uint8_t byte : bytes)
            Bytes.push_back(byte);
        return *this;
    }
    Patch& Run(uint32_t offset, uint32_t count, uint8_t value)
    {
        Number(offset, 3).Number(0, 2).Number(count, 2);
        Bytes.push_back(value);
        return *this;
    }
    Patch& End() { return Raw("EOF"); }
    Patch& Number(uint32_t value, int byteCount)
    {
        for (int i = byteCount - 1; i >= 0; i--)
            Bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    Patch& Raw(const char* text)
    {
        for (const char* c = text; *c; c++)
            Bytes.push_back(static_cast<uint8_t>(*c));
        return *this;
    }
    Image Bytes;
};

struct Expected {
    uint32_t Offset;
    uint8_t Value;
};

struct IpsCase {
    const char* Name;
    Image PatchBytes;
    int HeaderRemoved;
    int32_t ExpectedSize;
    std::vector<Expected> ExpectedBytes; // the image is $11 everywhere else
};

class IpsTest : public CartridgeTest, public ::testing::WithParamInterface<IpsCase> {};

constexpr int32_t IMAGE_BYTES = 2 * MB;
constexpr uint32_t FILL = 0x11;

TEST_P(IpsTest, Applies)
{
    const IpsCase& c = GetParam();
    std::memset(MemoryMap.RomImage, FILL, ROM_IMAGE_BYTES);
    int32_t size = IMAGE_BYTES;
    ApplyIpsPatch(MemoryMap, c.PatchBytes.data(), c.PatchBytes.size(), c.HeaderRemoved, &size);
    EXPECT_EQ(size, c.ExpectedSize);
    uint32_t changed = 0;
    for (const Expected& e : c.ExpectedBytes) {
        EXPECT_EQ(MemoryMap.RomImage[e.Offset], e.Value) << "offset " << std::hex << e.Offset;
        changed += e.Value != FILL;
    }
    uint32_t differing = 0;
    for (uint32_t i = 0; i < 6 * MB; i++)
        differing += MemoryMap.RomImage[i] != FILL;
    EXPECT_EQ(differing, changed) << "bytes changed outside the expected ones";
}

INSTANTIATE_TEST_SUITE_P(
    Patches, IpsTest,
    ::testing::Values(
        IpsCase{"Records",
                Patch().Record(0x100, {1, 2, 3}).Record(0x1FFFFF, {9}).End().Bytes,
                0,
                IMAGE_BYTES,
                {{0xFF, FILL}, {0x100, 1}, {0x101, 2}, {0x102, 3}, {0x103, FILL}, {0x1FFFFF, 9}}},
        IpsCase{"RecordsGrowTheImage",
                Patch().Record(0x200000, {7, 7}).End().Bytes,
                0,
                IMAGE_BYTES + 2,
                {{0x200000, 7}, {0x200001, 7}}},
        IpsCase{"RunLength",
                Patch().Run(0x10, 4, 0xAB).End().Bytes,
                0,
                IMAGE_BYTES,
                {{0x0F, FILL}, {0x10, 0xAB}, {0x11, 0xAB}, {0x12, 0xAB}, {0x13, 0xAB}, {0x14, FILL}}},
        // A run of 0 bytes writes nothing but still moves the end of the image to its offset.
        IpsCase{"EmptyRunStillGrows", Patch().Run(0x300000, 0, 0xAB).End().Bytes, 0, 0x300000, {}},
        IpsCase{"NoEndMarkerKeepsTheRecords", Patch().Record(0x20, {5}).Bytes, 0, IMAGE_BYTES, {{0x20, 5}}},
        IpsCase{
            "TruncatedTo1Mb", Patch().Record(0x20, {5}).End().Number(0x100000, 3).Bytes, 0, MB, {{0x20, 5}}},
        IpsCase{"LargerTruncationIgnored", Patch().End().Number(0x300000, 3).Bytes, 0, IMAGE_BYTES, {}},
        IpsCase{"TruncationCountsTheHeader", Patch().End().Number(0x100200, 3).Bytes, 1, MB, {}},
        IpsCase{"TruncationInsideTheHeaderIgnored", Patch().End().Number(0x100, 3).Bytes, 1, IMAGE_BYTES, {}},
        // The offset $454F46 is "EOF": it ends the patch even when a record was meant, and the record's
        // length and first byte are taken as the truncated size.
        IpsCase{"EofOffsetEndsThePatch",
                Patch().Record(0x454F46, {1, 2}).Record(0x30, {3}).Bytes,
                0,
                0x000201,
                {}},
        IpsCase{"HeaderShiftsOffsets",
                Patch().Record(0x8200, {0x42}).End().Bytes,
                1,
                IMAGE_BYTES,
                {{0x8000, 0x42}, {0x8200, FILL}}},
        IpsCase{"RecordInsideTheRemovedHeaderSkipped",
                Patch().Record(0x100, {1, 2}).Run(0x1F0, 0x20, 3).Record(0x300, {4}).End().Bytes,
                1,
                IMAGE_BYTES,
                {{0x100, 4}, {0, FILL}}},
        IpsCase{"RecordPast6MbEndsThePatch",
                Patch().Record(0x40, {6}).Record(0x5FFFFF, {1, 2}).Record(0x50, {7}).Bytes,
                0,
                IMAGE_BYTES,
                {{0x40, 6}, {0x50, FILL}, {0x5FFFFF, FILL}}},
        IpsCase{"RecordEndingAt6MbApplies",
                Patch().Run(0x5FFFFE, 2, 0x99).End().Bytes,
                0,
                0x600000,
                {{0x5FFFFE, 0x99}, {0x5FFFFF, 0x99}}},
        // A file that ends inside a record keeps what was read of it, without growing the image.
        IpsCase{"CutInsideARecord",
                Patch().Record(0x60, {1}).Number(0x200000, 3).Number(4, 2).Raw("\x08\x09").Bytes,
                0,
                IMAGE_BYTES,
                {{0x60, 1}, {0x200000, 8}, {0x200001, 9}}},
        IpsCase{"CutInsideARunRecord",
                Patch().Record(0x60, {1}).Number(0x70, 3).Number(0, 2).Number(5, 2).Bytes,
                0,
                IMAGE_BYTES,
                {{0x60, 1}, {0x70, FILL}}},
        IpsCase{"NotAPatch", Image{'P', 'A', 'T', 'C', 'X', 0, 0, 1, 0, 1, 5}, 0, IMAGE_BYTES, {}},
        IpsCase{"Empty", Image{}, 0, IMAGE_BYTES, {}}),
    [](const auto& info) { return info.param.Name; });

// The loader finds the patch beside the image by the image's name and applies it after removing the
// copier header: the record at file offset $200 + $8000 lands at image offset $8000.
TEST_F(CartridgeTest, LoaderAppliesThePatchBesideTheImage)
{
    Image file(512, 0);
    const Image image = MakeImage(256 * KB, false);
    file.insert(file.end(), image.begin(), image.end());
    WriteFile("patched.ips", Patch().Record(0x8200, {0xAB, 0xCD}).End().Bytes);
    ASSERT_TRUE(Load(WriteFile("patched.smc", file)));
    EXPECT_EQ(MemoryMap.RomImage[0x8000], 0xAB);
    EXPECT_EQ(MemoryMap.RomImage[0x8001], 0xCD);
    EXPECT_EQ(MemoryMap.RomImage[0x8002], image[0x8002]);
}

TEST_F(CartridgeTest, NoPatchFileLeavesTheImage)
{
    std::memset(MemoryMap.RomImage, FILL, 64 * KB);
    int32_t size = 64 * KB;
    ApplyIpsPatch(MemoryMap, nullptr, 0, 0, &size);
    EXPECT_EQ(size, static_cast<int32_t>(64 * KB));
    EXPECT_EQ(MemoryMap.RomImage[0], FILL);
}

} // namespace
