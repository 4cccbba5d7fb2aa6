// Writes the seed packages of the package fuzz target into the given folder
// and checks that each unchanged seed reads.
#include "SeedProgram.h"

int PackageFuzzWriteSeeds(const char* Folder);
extern long GPackageFuzzReadable;

int main(int argc, char** argv)
{
	return appRunSeedProgram(argc, argv, "packages", 3, PackageFuzzWriteSeeds, []
	{
		static long Before = 0;
		const bool Read = GPackageFuzzReadable == Before + 1;
		Before = GPackageFuzzReadable;
		return Read;
	});
}
