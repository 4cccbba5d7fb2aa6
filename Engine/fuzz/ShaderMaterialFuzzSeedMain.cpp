// Writes the seeds of the shader material fuzz target into the given folder
// and checks that each unchanged seed reads its tags without an error.
#include "SeedProgram.h"

int ShaderMaterialFuzzWriteSeeds(const char* Folder);
extern long GShaderFuzzLoaded;

int main(int argc, char** argv)
{
	return appRunSeedProgram(argc, argv, "shader materials", 23, ShaderMaterialFuzzWriteSeeds, []
	{
		static long Loaded = 0;
		const bool Read = GShaderFuzzLoaded == Loaded + 1;
		Loaded = GShaderFuzzLoaded;
		return Read;
	});
}
