// The content tool's entry: "ContentTool <game dir>". Brings up the object
// system without touching the user's folders, registers the native classes,
// and runs the steps that write the built-in content into the game tree.
#include "ContentTool.h"
#include "ContentToolStartup.h"

#include "core/Core.h"
#include "platform/win32/Win32Layer.h"

#include <cstdio>

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: %s <game dir>\n", argc > 0 ? argv[0] : "ContentTool");
		return 2;
	}
	FContentToolStartup Startup;
	FString Error;
	if (!Startup.Start(argc, argv, Error))
	{
		std::fprintf(stderr, "ContentTool: %s\n", plat::ToUtf8(*Error).c_str());
		return 1;
	}
	const FString GameDir = Startup.GameDir();
	struct FStep { const char* Name; bool (*Run)(const FString&, FString&); };
	const FStep Steps[] = {
		{"game packages", &WriteGamePackages},
		{"UI content", &WriteUiContent},
		{"sound data", &WriteFirstSounds},
		{"menus' sounds", &WriteMenuSounds},
		{"menus' videos", &WriteMenuVideos},
#if GH_CONTENT_HAS_MAP
		{"first map", &WriteFirstMap},
		{"co-operative map", &WriteCoopMap},
		{"front end map", &WriteFrontEndMap},
		{"loading picture", &WriteLoadingScreen},
#endif
#if GH_CONTENT_HAS_DEMO
		{"first demo", &WriteFirstDemo},
		{"mission demos", &WriteMissionDemos},
		{"weapon demo", &WriteWeaponDemo},
		{"climb demo", &WriteClimbDemo},
		{"pipe demo", &WritePipeDemo},
		{"co-operative demo", &WriteCoopDemo},
		{"local network demos", &WriteLanDemos},
		{"menus demo", &WriteMenusDemo},
		{"travels demo", &WriteTravelsDemo},
#endif
	};
	for (const FStep& Step : Steps)
	{
		Error = FString();
		if (!Step.Run(GameDir, Error))
		{
			std::fprintf(stderr, "ContentTool: the %s failed: %s\n", Step.Name, plat::ToUtf8(*Error).c_str());
			return 1;
		}
	}
	return 0;
}
