#include "launch/GameServiceLauncher.h"

#include "core/Base/Strings.h"
#include "core/System/Folders.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32Registry.h"

#include <string>

namespace
{
	UBOOL StartDetached(const char* const* Argv) { return plat::SpawnDetached(Argv); }

	UBOOL HasContents(const std::u16string& Path)
	{
		const plat::FsInfo Info = plat::FsStat(Path.c_str());
		return Info.Exists && !Info.IsDirectory && Info.Size > 0;
	}
}

UBOOL appStartGameServiceClient(FProgramStarter Start)
{
	if (!Start) Start = StartDetached;
	std::u16string Root;
	if (plat::RegistryReadString(plat::RegistryRoot::LocalMachine, u"software\\gamesvc\\client\\main", u"root directory", Root))
	{
		// The installation's own folder, by absolute path only: a relative one would start whatever
		// lies under the working folder.
		const std::u16string Launcher = Root + u"\\programs\\svclaunch.exe";
		const std::string Host = plat::HostPath(Launcher.c_str());
		if (!Host.empty() && Host[0] == '/' && HasContents(Launcher))
		{
			const char* Argv[] = {Host.c_str(), "svput.dat", nullptr};
			return Start(Argv);
		}
	}
	// The play-now program is looked for beside the game, never on the search path.
	const std::u16string PlayNow = std::u16string(appBaseDir()) + u"svcplaynow.exe";
	const std::string Host = plat::HostPath(plat::AbsolutePath(PlayNow.c_str()).c_str());
	if (!plat::FsFileExists(PlayNow.c_str())) return 0;
	const char* Argv[] = {Host.c_str(), nullptr};
	return Start(Argv);
}
