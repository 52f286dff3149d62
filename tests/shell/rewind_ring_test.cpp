// The rewind ring's difference coding and its budget: states come back byte for byte, newest
// first, and the oldest ones go when the budget is reached.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/rewind_ring.h"

namespace {
using Bytes = std::vector<uint8_t>;

// A state of `size` bytes from a seed: a base pattern with a few bytes changed, as between frames.
Bytes StateOf(size_t size, uint32_t seed, size_t changes)
{
    // The base pattern depends only on the index, so two states of the same size differ only where
    // the changes below land.
    Bytes state(size);
    for (size_t i = 0; i < size; ++i)
        state[i] = static_cast<uint8_t>(i * 7 + i / 251);
    // The same seed always picks the same positions and values. The size test in the loop keeps an
    // empty state from taking a modulo by zero.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t k = 0; k < changes && size; ++k) {
        x = x * 1103515245u + 12345u;
        state[(x >> 8) % size] = static_cast<uint8_t>(x >> 24);
    }
    return state;
}

TEST(StateDelta, RebuildsTheOlderStateExactly)
{
    const struct {
        const char* What;
        Bytes Newer, Older;
    } cases[] = {
        {"the same", StateOf(5000, 1, 0), StateOf(5000, 1, 0)},
        {"a few bytes", StateOf(5000, 1, 3), StateOf(5000, 2, 3)},
        {"every byte", Bytes(300, 0xAA), Bytes(300, 0x55)},
        {"the older one longer", StateOf(100, 1, 2), StateOf(180, 3, 9)},
        {"the older one shorter", StateOf(180, 1, 2), StateOf(100, 3, 9)},
        {"an empty older one", StateOf(50, 1, 2), Bytes{}},
        {"an empty newer one", Bytes{}, StateOf(50, 4, 1)},
        {"changes seven bytes apart", Bytes(64, 0),
         [] {
             Bytes b(64, 0);
             for (size_t i = 0; i < b.size(); i += 7)
                 b[i] = 1;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        // The delta is built against the newer state and applied to it, so the ring can keep the
        // newest state whole and step back one state at a time.
        const Bytes delta = EncodeStateDelta(c.Newer, c.Older);
        Bytes rebuilt;
        ASSERT_TRUE(ApplyStateDelta(c.Newer, delta, rebuilt)) << c.What;
        EXPECT_EQ(rebuilt, c.Older) << c.What;
    }
    // Unchanged stretches are counted, not stored.
    EXPECT_LT(EncodeStateDelta(StateOf(100000, 1, 0), StateOf(100000, 1, 20)).size(), 200u);
}

TEST(StateDelta, ADamagedDeltaIsRefused)
{
    const Bytes newer = StateOf(400, 1, 0), older = StateOf(400, 2, 30);
    const Bytes delta = EncodeStateDelta(newer, older);
    Bytes rebuilt;
    // Every prefix of a real delta, from empty to one byte short, must be refused rather than
    // rebuild a shorter or partial state.
    for (size_t cut = 0; cut < delta.size(); ++cut) {
        const Bytes shorter(delta.begin(), delta.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(ApplyStateDelta(newer, shorter, rebuilt)) << "cut at " << cut;
    }
    Bytes longer = delta;
    longer.push_back(0);
    EXPECT_FALSE(ApplyStateDelta(newer, longer, rebuilt)) << "bytes after the end";
    // Runs reaching past the state's length.
    EXPECT_FALSE(ApplyStateDelta(newer, Bytes{10, 20, 0}, rebuilt));
    EXPECT_FALSE(ApplyStateDelta(newer, Bytes{10, 0, 20, 1, 2}, rebuilt));
    EXPECT_FALSE(
        ApplyStateDelta(newer, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, rebuilt));
}

TEST(RewindRing, GivesTheStatesBackNewestFirst)
{
    // The 1 MiB budget is far above 50 states of about 3 KB, so nothing is dropped and all 50 must
    // come back.
    RewindRing ring(1 << 20);
    std::vector<Bytes> pushed;
    for (uint32_t frame = 0; frame < 50; ++frame) {
        // Sizes cycle through 3000, 3001 and 3002, so neighbouring states differ in length as well
        // as content.
        pushed.push_back(StateOf(3000 + frame % 3, frame, 12));
        ring.Push(pushed.back());
    }
    EXPECT_EQ(ring.Count(), 50u);
    Bytes state;
    // i-- > 0 counts from 49 down to 0 without wrapping the unsigned index.
    for (size_t i = pushed.size(); i-- > 0;) {
        ASSERT_TRUE(ring.Pop(state));
        EXPECT_EQ(state, pushed[i]) << "state " << i;
    }
    EXPECT_FALSE(ring.Pop(state));
    EXPECT_EQ(ring.Count(), 0u);
    // Once the last state is popped, the bytes held must return to zero.
    EXPECT_EQ(ring.BytesHeld(), 0u);
}

TEST(RewindRing, KeepsToItsBudgetByDroppingTheOldest)
{
    constexpr size_t STATE_BYTES = 10000, BUDGET = 40000;
    RewindRing ring(BUDGET);
    std::vector<Bytes> pushed;
    for (uint32_t frame = 0; frame < 400; ++frame) {
        pushed.push_back(StateOf(STATE_BYTES, frame, 400)); // about 2 KB of difference each
        ring.Push(pushed.back());
        // The budget is checked after every push, so even a brief overshoot before the oldest
        // states are dropped fails.
        ASSERT_LE(ring.BytesHeld(), BUDGET) << "frame " << frame;
    }
    const size_t kept = ring.Count();
    // More than five but fewer than 400 kept shows that dropping happened and did not empty the
    // ring.
    EXPECT_GT(kept, 5u);
    EXPECT_LT(kept, 400u);
    Bytes state;
    for (size_t i = 0; i < kept; ++i) {
        ASSERT_TRUE(ring.Pop(state));
        // The states kept are the newest ones, in newest-first order, with none skipped in
        // between.
        EXPECT_EQ(state, pushed[pushed.size() - 1 - i]);
    }
    EXPECT_FALSE(ring.Pop(state)) << "the dropped states are gone";
}
} // namespace
