// The OpenAL backend's choice of drivers on a machine without a playback
// device: opening the default device says nothing on standard error that a
// user would take for an error to act on.
#include "platform/dsound/DSoundOpenAL.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
bool HasPlaybackDevice()
{
	std::error_code Error;
	for (const auto& Entry : std::filesystem::directory_iterator("/dev/snd", Error))
	{
		const std::string Name = Entry.path().filename().string();
		if (Name.compare(0, 4, "pcmC") == 0 && Name.back() == 'p') return true;
	}
	return false;
}

TEST(OpenALDrivers, NoPlaybackDeviceOpensNothingWithoutTheSoundSystemsComplaints)
{
	// Set by the backend itself once another test of this run opened a device.
	const char* Chosen = std::getenv("ALSOFT_DRIVERS");
	if (Chosen && std::string(Chosen) != "-alsa") GTEST_SKIP() << "the drivers are chosen by the environment";
	if (HasPlaybackDevice()) GTEST_SKIP() << "this machine has a playback device";
	char Pattern[] = "/tmp/gh3alerrXXXXXX";
	const int Capture = mkstemp(Pattern);
	ASSERT_GE(Capture, 0);
	std::fflush(stderr);
	const int Saved = dup(2);
	dup2(Capture, 2);
	dsnd::DirectSound* Device = nullptr;
	const HRESULT Result = dsnd::GetOpenAlBackend().Create(false, &Device);
	std::fflush(stderr);
	dup2(Saved, 2);
	close(Saved);
	close(Capture);
	std::ifstream In(Pattern);
	const std::string Said((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	std::remove(Pattern);
	if (Result == dsnd::DS_OK && Device) Device->Release();
	EXPECT_EQ(Said.find("ALSA lib"), std::string::npos) << Said;
	EXPECT_EQ(Said.find("Unknown PCM"), std::string::npos) << Said;
}
}
