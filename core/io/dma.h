// General-purpose DMA and H-blank DMA over the eight channels.
#pragma once
#include <cstdint>

// One channel's registers ($43x0-$43xA), in the order of the freeze file's "DMA" block.
struct DmaChannel {
    uint32_t ToCpu;        // 1 = B bus to A bus
    uint32_t FixedAddress; // the A address does not move
    uint32_t Decrement;    // the A address moves down
    uint8_t Mode;          // transfer pattern 0-7 ($FF after reset)
    uint8_t ABank;         // A-bus bank, also the HDMA table bank
    uint16_t AAddress;     // A-bus address, HDMA table start
    uint16_t TableAddress; // HDMA: current table position
    uint8_t BAddress;      // B-bus register, $2100 + value
    uint16_t ByteCount;    // general DMA: bytes to move, 0 = 65536
    uint32_t Indirect;     // HDMA table holds pointers
    uint16_t IndirectAddress;
    uint8_t IndirectBank;
    uint8_t TransferOnce; // HDMA: 1 = bit 7 of LineCount clear (kept for saved positions)
    uint8_t LineCount;    // HDMA: the line counter $43xA, bit 7 the repeat flag
    uint8_t FirstLine;    // HDMA: the next H-blank writes a unit (the "do transfer" flag)
};

constexpr int DMA_CHANNEL_COUNT = 8;
extern DmaChannel DmaChannels[DMA_CHANNEL_COUNT];

// Channels with HDMA running this frame ($420C while the frame runs).
extern uint8_t HdmaActiveMask;

// A general transfer on one channel (its bit in DmaWaitingMask), with the scan-line events that fall
// inside it; it stops early when HDMA takes the channel.
void KorRunDma(int channel);
// The $420B write: the channels' transfers in ascending order. HDMA on a channel (its set-up at the
// frame wrap or a line of it) cancels that channel's transfer, running or waiting.
void KorStartDma(uint8_t channels);
extern uint8_t DmaWaitingMask;
// At the frame wrap: load the HDMA channels of $420C from their tables.
void KorBeginHdmaFrame();
// The master cycles the frame's HDMA set-up stops the CPU for (after KorBeginHdmaFrame).
int32_t KorHdmaSetUpCycles();
// One H-blank of HDMA for the channels in `activeMask`; returns the channels still active.
uint8_t KorRunHdmaLine(uint8_t activeMask);
// The $420C write: the channels that run from the next H-blank on.
void KorWriteHdmaEnable(uint8_t channels);
// Reset: no channel's table has ended.
void KorForgetEndedHdmaChannels();
// The channel's $43x5/$43x6 as HDMA has moved it (the general transfer's byte count otherwise).
uint16_t KorHdmaIndirectAddress(int channel);
// Reset state of the channels and of their shadow registers.
void KorClearDmaChannels();

// Host pointer for a 24-bit address, biased so that the byte of address A of the block is at
// pointer + (A & $FFFF); nullptr when the block has no memory behind it.
uint8_t* KorDmaHostPointer(uint32_t address);

// B-bus register offsets of each transfer pattern, repeating, and bytes per HDMA line.
struct DmaPattern {
    uint8_t Offsets[4];
    uint8_t Length;
};
extern const DmaPattern DmaPatterns[8];
