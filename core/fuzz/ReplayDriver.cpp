// Runs the package fuzz entry without libFuzzer: writes the seed packages
// with the package writer into the given folder, then feeds each seed, every
// single-byte flip of its first bytes and a fixed run of deterministic
// mutations through the entry point.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
int PackageFuzzWriteSeeds(const char* Folder);
extern long GPackageFuzzReadable;
extern long GPackageFuzzExports;

namespace
{
uint32_t GState = 12345;
uint32_t NextRandom()
{
	GState = GState * 1103515245u + 12345u;
	return GState >> 8;
}

void Run(const std::vector<uint8_t>& Input) { LLVMFuzzerTestOneInput(Input.data(), Input.size()); }

void RunWithMutations(const std::vector<uint8_t>& Input, int Rounds)
{
	Run(Input);
	// Every byte of the summary and the first tables, complemented.
	for (size_t At = 0; At < Input.size() && At < 512; ++At)
	{
		std::vector<uint8_t> M = Input;
		M[At] = static_cast<uint8_t>(~M[At]);
		Run(M);
	}
	for (int R = 0; R < Rounds; ++R)
	{
		std::vector<uint8_t> M = Input;
		const int Edits = 1 + static_cast<int>(NextRandom() % 8);
		for (int E = 0; E < Edits; ++E)
		{
			switch (NextRandom() % 4)
			{
			case 0: if (!M.empty()) M[NextRandom() % M.size()] = static_cast<uint8_t>(NextRandom()); break;
			case 1: if (!M.empty()) M.resize(NextRandom() % M.size()); break;
			case 2: M.insert(M.begin() + (M.empty() ? 0 : NextRandom() % M.size()), static_cast<uint8_t>(NextRandom())); break;
			default: if (!M.empty()) M[NextRandom() % M.size()] = 0xFF; break;
			}
		}
		Run(M);
	}
}
}

int main(int argc, char** argv)
{
	if (argc < 2) { std::fprintf(stderr, "usage: %s seed-folder\n", argv[0]); return 1; }
	std::filesystem::create_directories(argv[1]);
	const std::string Folder = std::string(argv[1]) + "/";
	if (PackageFuzzWriteSeeds(Folder.c_str()) != 3) { std::fprintf(stderr, "the seed packages could not be written\n"); return 1; }
	size_t Count = 0;
	for (const auto& Entry : std::filesystem::directory_iterator(argv[1]))
	{
		if (!Entry.is_regular_file()) continue;
		std::ifstream In(Entry.path(), std::ios::binary);
		std::vector<uint8_t> Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
		// An unchanged seed must read, or the mutations would test nothing but the first check.
		const long Before = GPackageFuzzReadable;
		Run(Data);
		if (GPackageFuzzReadable != Before + 1) { std::fprintf(stderr, "seed %s does not read\n", Entry.path().c_str()); return 1; }
		RunWithMutations(Data, 1500);
		++Count;
	}
	std::printf("replayed %zu seed packages with mutations; %ld inputs read as packages, %ld exports made\n",
		Count, GPackageFuzzReadable, GPackageFuzzExports);
	return Count ? 0 : 1;
}
