// Writes the seed packages of the package fuzz target into the given folder
// and checks that each unchanged seed reads: a seed that does not would let
// the fuzzer test nothing but the first check.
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

int main(int argc, char** argv)
{
	if (argc < 2) { std::fprintf(stderr, "usage: %s folder\n", argv[0]); return 1; }
	std::filesystem::create_directories(argv[1]);
	const std::string Folder = std::string(argv[1]) + "/";
	const int Written = PackageFuzzWriteSeeds(Folder.c_str());
	if (Written != 3) { std::fprintf(stderr, "the seed packages could not be written\n"); return 1; }
	for (const auto& Entry : std::filesystem::directory_iterator(argv[1]))
	{
		if (!Entry.is_regular_file()) continue;
		std::ifstream In(Entry.path(), std::ios::binary);
		std::vector<uint8_t> Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
		const long Before = GPackageFuzzReadable;
		LLVMFuzzerTestOneInput(Data.data(), Data.size());
		if (GPackageFuzzReadable != Before + 1) { std::fprintf(stderr, "seed %s does not read\n", Entry.path().c_str()); return 1; }
	}
	std::printf("wrote %d seed packages; each reads\n", Written);
	return 0;
}
