// Reading the A bus for DMA and HDMA: bytes of one bank through the host pointers of its blocks,
// without bus costs and without the side effects of reading I/O registers.
#pragma once
#include <cstdint>

#include "core/io/dma.h"
#include "core/memory/memory_map.h"

class BankReader {
  public:
    explicit BankReader(uint8_t bank) : bankBase_(static_cast<uint32_t>(bank) << 16) {}

    uint8_t Read(uint16_t offset) { return *At(offset); }

    // The host byte of `offset`; the rest of its 4 KB block follows it.
    const uint8_t* At(uint16_t offset)
    {
        const int block = offset >> 12;
        if (block != block_) {
            block_ = block;
            // A block with nothing behind it reads the image, as the transfer hardware sees ROM.
            base_ = KorDmaHostPointer(bankBase_ | offset);
            if (!base_) base_ = MemoryMap.RomImage;
        }
        return base_ + offset;
    }

  private:
    uint32_t bankBase_;
    int block_ = -1;
    const uint8_t* base_ = nullptr;
};

// Every HDMA channel's data pointer becomes none (looked up again before its next transfer).
void KorForgetHdmaPointers();
