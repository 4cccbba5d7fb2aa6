// Runs the fuzz entry without libFuzzer: every file of the given folders or
// files, then a fixed number of deterministic mutations of each, so that a
// compiler without libFuzzer still builds and exercises the entry point.
// "-rounds=N" sets the number of mutations of each (2000 unless given).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// An entry whose format opens with a length field may define this to bring
// that field in step with a mutated input now and then, so that mutations
// reach past the first size check.
extern "C" __attribute__((weak)) void GhFuzzKeepLengthInStep(uint8_t* data, size_t size);

namespace {
uint32_t g_state = 12345;
uint32_t NextRandom() {
    g_state = g_state * 1103515245u + 12345u;
    return g_state >> 8;
}

void RunWithMutations(std::vector<uint8_t> input, int rounds) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
    for (int r = 0; r < rounds; ++r) {
        std::vector<uint8_t> m = input;
        const int edits = 1 + static_cast<int>(NextRandom() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (NextRandom() % 4) {
            case 0: if (!m.empty()) m[NextRandom() % m.size()] = static_cast<uint8_t>(NextRandom()); break;
            case 1: if (!m.empty()) m.resize(NextRandom() % m.size()); break;
            case 2: m.insert(m.begin() + (m.empty() ? 0 : NextRandom() % m.size()), static_cast<uint8_t>(NextRandom())); break;
            default: if (!m.empty()) m[NextRandom() % m.size()] = 0xFF; break;
            }
        }
        if (GhFuzzKeepLengthInStep && NextRandom() % 4 == 0) GhFuzzKeepLengthInStep(m.data(), m.size());
        LLVMFuzzerTestOneInput(m.data(), m.size());
    }
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    int rounds = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::sscanf(argv[i], "-rounds=%d", &rounds) == 1) continue;
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& entry : std::filesystem::directory_iterator(p))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(p)) {
            files.push_back(p);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "no corpus given\n");
        return 1;
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RunWithMutations(data, rounds);
    }
    std::printf("replayed %zu inputs with mutations\n", files.size());
    return 0;
}
