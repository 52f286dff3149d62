#include "shell/rewind_ring.h"

#include <algorithm>
#include <cstring>

namespace {
// A delta: the older state's length (varint), then pairs of (unchanged run, changed run) lengths as
// varints, each changed run followed by its XOR bytes. Bytes beyond `newer` count as zero.
void PutNumber(std::vector<uint8_t>& out, size_t number)
{
    while (number >= 0x80) {
        out.push_back(static_cast<uint8_t>(number | 0x80));
        number >>= 7;
    }
    out.push_back(static_cast<uint8_t>(number));
}

bool GetNumber(const std::vector<uint8_t>& in, size_t& at, size_t& number)
{
    number = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= in.size()) return false;
        const uint8_t byte = in[at++];
        number |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

uint8_t ByteAt(const std::vector<uint8_t>& bytes, size_t at) { return at < bytes.size() ? bytes[at] : 0; }
} // namespace

std::vector<uint8_t> EncodeStateDelta(const std::vector<uint8_t>& newer, const std::vector<uint8_t>& older)
{
    std::vector<uint8_t> out;
    const size_t length = older.size();
    PutNumber(out, length);
    const size_t common = std::min(newer.size(), length);
    size_t at = 0;
    while (at < length) {
        size_t same = at;
        // Eight bytes at a time through the long unchanged stretches.
        while (same + 8 <= common && std::memcmp(&newer[same], &older[same], 8) == 0)
            same += 8;
        while (same < length && ByteAt(newer, same) == older[same])
            ++same;
        size_t changed = same;
        // A changed run ends at the first 8 unchanged bytes in a row (shorter gaps cost less inline).
        size_t quiet = 0;
        while (changed < length && quiet < 8) {
            quiet = ByteAt(newer, changed) == older[changed] ? quiet + 1 : 0;
            ++changed;
        }
        if (quiet) changed -= quiet;
        PutNumber(out, same - at);
        PutNumber(out, changed - same);
        for (size_t i = same; i < changed; ++i)
            out.push_back(static_cast<uint8_t>(ByteAt(newer, i) ^ older[i]));
        at = changed;
    }
    return out;
}

bool ApplyStateDelta(const std::vector<uint8_t>& newer, const std::vector<uint8_t>& delta,
                     std::vector<uint8_t>& older)
{
    size_t at = 0, length = 0;
    if (!GetNumber(delta, at, length) || length > (size_t{1} << 30)) return false;
    older.assign(length, 0);
    const size_t kept = std::min(length, newer.size());
    if (kept) std::memcpy(older.data(), newer.data(), kept);
    size_t position = 0;
    while (position < length) {
        size_t same = 0, changed = 0;
        if (!GetNumber(delta, at, same) || !GetNumber(delta, at, changed)) return false;
        if (same > length - position || changed > length - position - same) return false;
        if (changed > delta.size() - at) return false;
        position += same;
        for (size_t i = 0; i < changed; ++i)
            older[position + i] ^= delta[at + i];
        position += changed;
        at += changed;
    }
    return at == delta.size();
}

void RewindRing::Push(const std::vector<uint8_t>& state)
{
    if (!Newest.empty()) {
        Deltas.push_back(EncodeStateDelta(state, Newest));
        Deltas.back().shrink_to_fit();
        DeltaBytes += Deltas.back().size();
    }
    Newest = state;
    while (!Deltas.empty() && BytesHeld() > BudgetBytes) {
        DeltaBytes -= Deltas.front().size();
        Deltas.pop_front();
    }
}

bool RewindRing::Pop(std::vector<uint8_t>& state)
{
    if (Newest.empty()) return false;
    state = Newest;
    if (Deltas.empty()) {
        Newest.clear();
        return true;
    }
    std::vector<uint8_t> older;
    const bool fits = ApplyStateDelta(Newest, Deltas.back(), older);
    DeltaBytes -= Deltas.back().size();
    Deltas.pop_back();
    if (fits) {
        Newest.swap(older);
    } else {
        Clear(); // cannot happen with deltas made here; the states before are lost rather than wrong
    }
    return true;
}

void RewindRing::Clear()
{
    Newest.clear();
    Deltas.clear();
    DeltaBytes = 0;
}
