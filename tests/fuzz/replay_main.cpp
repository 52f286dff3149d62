// Runs a fuzz target without libFuzzer, so every test run exercises the loaders of outside files:
// each file named on the command line, random blobs, and a fixed number of deterministic mutations
// of each (flipped bytes, cuts, random tails, spliced runs). Bounded by a count and by time.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Mutate(const Bytes& seed, std::mt19937& random)
{
    Bytes input = seed;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; e++) {
        switch (random() % 4) {
        case 0: // flip bytes
            if (!input.empty())
                for (int i = 0; i < 4; i++)
                    input[random() % input.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            break;
        case 1: // cut short
            if (!input.empty()) input.resize(random() % input.size());
            break;
        case 2: // random tail
            for (int i = static_cast<int>(random() % 64); i > 0; i--)
                input.push_back(static_cast<uint8_t>(random()));
            break;
        default: // copy a run over another place
            if (input.size() > 16) {
                const size_t length = 1 + random() % 16;
                const size_t from = random() % (input.size() - length);
                const size_t to = random() % (input.size() - length);
                for (size_t i = 0; i < length; i++)
                    input[to + i] = input[from + i];
            }
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    const char* roundsText = std::getenv("WRENPLAYER_FUZZ_ROUNDS");
    const int rounds = roundsText ? std::atoi(roundsText) : 300;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::mt19937 random(20261213);

    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; i++) {
        std::ifstream in(argv[i], std::ios::binary);
        if (in) seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (size_t size : {0, 1, 16, 512, 4096}) {
        Bytes blob(size);
        for (uint8_t& b : blob)
            b = static_cast<uint8_t>(random());
        seeds.push_back(blob);
    }

    long runs = 0;
    for (const Bytes& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        runs++;
        for (int r = 0; r < rounds && std::chrono::steady_clock::now() < deadline; r++) {
            const Bytes input = Mutate(seed, random);
            LLVMFuzzerTestOneInput(input.data(), input.size());
            runs++;
        }
    }
    std::printf("%ld inputs from %zu seeds, no crash\n", runs, seeds.size());
    return 0;
}
