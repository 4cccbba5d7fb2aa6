// Writes the seed packages of the package fuzz target into the given folder.
#include <cstdio>
#include <filesystem>
#include <string>

int PackageFuzzWriteSeeds(const char* Folder);

int main(int argc, char** argv)
{
	if (argc < 2) { std::fprintf(stderr, "usage: %s folder\n", argv[0]); return 1; }
	std::filesystem::create_directories(argv[1]);
	const std::string Folder = std::string(argv[1]) + "/";
	const int Written = PackageFuzzWriteSeeds(Folder.c_str());
	std::printf("wrote %d seed packages\n", Written);
	return Written == 3 ? 0 : 1;
}
