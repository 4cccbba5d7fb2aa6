// A temporary software directory for the options file AURO.INI: the engine
// looks there while the object lives, and everything in it goes with it. The
// options are written through the core's file manager, installed here when the
// test has none.
#pragma once

#include "core/System/FileManagerLinux.h"
#include "sound/SndOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class SndOptionsFolder
{
public:
	SndOptionsFolder()
	{
		char Template[] = "/tmp/sndoptionsXXXXXX";
		EXPECT_NE(mkdtemp(Template), nullptr);
		Folder = Template;
		Ini = Folder + "/AURO.INI";
		SND_fn_vSetSoftDirectory(Folder.c_str());
		if (!GFileManager)
			GFileManager = &Files;
	}
	~SndOptionsFolder()
	{
		if (GFileManager == &Files)
			GFileManager = nullptr;
		SND_fn_vDesInitOptions();
		SND_fn_vClearSupervisorSwitch();
		SND_fn_vSetSoftDirectory("");
		std::error_code Ignored;
		std::filesystem::permissions(Folder, std::filesystem::perms::owner_all, Ignored);
		std::filesystem::remove_all(Folder, Ignored);
	}
	SndOptionsFolder(const SndOptionsFolder&) = delete;
	SndOptionsFolder& operator=(const SndOptionsFolder&) = delete;

	void Write(const std::string& Text) const { std::ofstream(Ini, std::ios::binary) << Text; }
	std::string Read() const { return ReadFile(Ini); }
	static std::string ReadFile(const std::string& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		std::stringstream S;
		S << In.rdbuf();
		return S.str();
	}

	std::string Folder, Ini;

private:
	FFileManagerWindows Files;
};
