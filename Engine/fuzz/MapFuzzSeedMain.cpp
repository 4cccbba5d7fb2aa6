// Writes the seed maps of the map fuzz target into the given folder and checks
// that each unchanged seed reads as a package holding a level.
#include "SeedProgram.h"

int MapFuzzWriteSeeds(const char* Folder);
extern long GMapFuzzReadable;
extern long GMapFuzzLevels;

int main(int argc, char** argv)
{
	return appRunSeedProgram(argc, argv, "maps", 3, MapFuzzWriteSeeds, []
	{
		static long Readable = 0, Levels = 0;
		const bool Map = GMapFuzzReadable == Readable + 1 && GMapFuzzLevels == Levels + 1;
		Readable = GMapFuzzReadable;
		Levels = GMapFuzzLevels;
		return Map;
	});
}
