// The rewind ring: the machine's state at the start of each frame, newest last, kept as the newest
// state whole and every older one as the difference to its newer neighbour (the bytes XORed, then
// runs of unchanged bytes counted instead of stored). Neighbouring frames differ in a few KB of a
// state of several hundred, so a minute of play fits in a few MB. The oldest entries go when the
// byte budget is reached.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class RewindRing {
  public:
    explicit RewindRing(size_t budgetBytes) : BudgetBytes(budgetBytes) {}

    // Adds the newest state.
    void Push(const std::vector<uint8_t>& state);
    // Takes the newest state off the ring into `state`; false when the ring is empty.
    bool Pop(std::vector<uint8_t>& state);
    void Clear();

    // States held (the newest one and its differences).
    size_t Count() const { return Newest.empty() ? 0 : Deltas.size() + 1; }
    // Bytes held: the newest state and every difference.
    size_t BytesHeld() const { return Newest.size() + DeltaBytes; }
    size_t Budget() const { return BudgetBytes; }

  private:
    size_t BudgetBytes;
    std::vector<uint8_t> Newest;
    // Deltas.back() turns Newest into the state before it.
    std::deque<std::vector<uint8_t>> Deltas;
    size_t DeltaBytes = 0;
};

// The difference coding, on its own for the tests: `older` as a difference to `newer`, and back.
std::vector<uint8_t> EncodeStateDelta(const std::vector<uint8_t>& newer, const std::vector<uint8_t>& older);
// Rebuilds the older state; false (and `older` unspecified) when the delta does not fit `newer`.
bool ApplyStateDelta(const std::vector<uint8_t>& newer, const std::vector<uint8_t>& delta,
                     std::vector<uint8_t>& older);
