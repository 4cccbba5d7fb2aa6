// What the content tool needs of the program's start-up: the names, the
// object system, a private configuration in a scratch folder (the tool never
// reads or writes the user's folders) and the native classes registered.
#pragma once

#include "core/Base/Strings.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"

#include <string>

class FContentToolStartup
{
public:
	FContentToolStartup() = default;
	~FContentToolStartup();
	FContentToolStartup(const FContentToolStartup&) = delete;
	FContentToolStartup& operator=(const FContentToolStartup&) = delete;

	// argv[1] is the game tree to write into. False with Error when the
	// object system or the scratch folder cannot be set up.
	bool Start(int argc, char** argv, FString& Error);
	const FString& GameDir() const { return Game; }

private:
	FFileManagerWindows Files;
	FConfigCacheIni Config;
	std::string Scratch;
	FString Game;
};
