// The program that writes a fuzz target's seed files and checks that each
// unchanged seed is taken by the target as meant: a seed that is not would let
// the fuzzer test nothing but the first check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

// Write(Folder) writes the seeds into Folder (ending in '/') and answers how
// many it wrote; Expected of them must be written. Taken() answers whether the
// input just run reached the target's real work; What names the seeds.
inline int appRunSeedProgram(int argc, char** argv, const char* What, int Expected, int (*Write)(const char* Folder), bool (*Taken)())
{
	if (argc < 2) { std::fprintf(stderr, "usage: %s folder\n", argv[0]); return 1; }
	std::filesystem::create_directories(argv[1]);
	const std::string Folder = std::string(argv[1]) + "/";
	const int Written = Write(Folder.c_str());
	if (Written != Expected) { std::fprintf(stderr, "the seed %s could not be written\n", What); return 1; }
	for (const auto& Entry : std::filesystem::directory_iterator(argv[1]))
	{
		if (!Entry.is_regular_file()) continue;
		std::ifstream In(Entry.path(), std::ios::binary);
		std::vector<uint8_t> Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
		LLVMFuzzerTestOneInput(Data.data(), Data.size());
		if (!Taken()) { std::fprintf(stderr, "seed %s is not taken as one of the %s\n", Entry.path().c_str(), What); return 1; }
	}
	std::printf("wrote %d seed %s; each reads\n", Written, What);
	return 0;
}
