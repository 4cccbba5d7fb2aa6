// Sounds: the stored form of each version, the duration cache, lip-sync
// names that must stay inside their folder and the face track read from the file.
#include "engine/Audio/Sound.h"
#include "engine/Game/SaveFileNames.h"
#include "engine/Anim/LipSyncTrack.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/MemoryArchives.h"
#include "core/Base/OutputDevice.h"
#include "core/System/Localization.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class UEngineTestDurationAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UEngineTestDurationAudio, UAudioSubsystem, 0, EngineTest)
	static INT Asked;
	static FLOAT Answer;
	// Counts every question, including those it cannot answer, so a test can tell a cached
	// duration from one asked for again. Only editor id 7 has a duration; any other gets -1.
	FLOAT GetSoundDuration(INT EditorId) override { ++Asked; return EditorId == 7 ? Answer : -1.0f; }
};
IMPLEMENT_CLASS(UEngineTestDurationAudio)

class UEngineTestSoundEngine : public UEngine
{
	DECLARE_BASE_CLASS(UEngineTestSoundEngine, UEngine, 0, EngineTest)
	explicit UEngineTestSoundEngine(EInternal X) : UEngine(X) {}
	~UEngineTestSoundEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UEngineTestSoundEngine)
INT UEngineTestDurationAudio::Asked = 0;
FLOAT UEngineTestDurationAudio::Answer = 2.5f;

namespace
{
	struct FVersionedWriter : FMemoryWriter
	{
		// The version is set once the base archive is built and before anything is serialized,
		// since Serialize picks the stored fields by it.
		FVersionedWriter(TArray<BYTE>& Bytes, INT V) : FMemoryWriter(Bytes) { Version = V; }
	};
	struct FVersionedReader : FMemoryReader
	{
		FVersionedReader(const TArray<BYTE>& Bytes, INT V) : FMemoryReader(Bytes) { Version = V; }
	};

	// Starts the object system itself, so a test may call this first and as often as it likes. The
	// caller owns the sound and deletes it.
	USound* NewSound()
	{
		enginetest::StartObjectSystem();
		USound* S = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
		EXPECT_NE(S, nullptr);
		return S;
	}
}

TEST(Sound, ConstructionLeavesTheDurationUnknown)
{
	USound* S = NewSound();
	EXPECT_EQ(S->Duration, -1.0f);
	EXPECT_EQ(S->LinkedEditorId, -1);
	EXPECT_EQ(S->EditorId, 0);
	EXPECT_EQ(S->EventHandle, nullptr);
	delete S;
}

// The versions sit on both sides of each change of format: 30 and 31 for the obsolete fields, 71
// and 72 for the extra value, 80 and 81 for the lip-sync fields.
TEST(Sound, StoredFormsByVersion)
{
	// Bytes after the object base: editor id 4, obsolete 4 + empty string 1,
	// extra value 4, extra name (nothing in a memory archive), lip-sync flag 4 + name.
	const struct { INT Version; UBOOL Obsolete, Extra, LipSync; } Cases[] = {
		{30, 1, 0, 0}, {31, 0, 0, 0}, {71, 0, 0, 0}, {72, 0, 1, 0}, {80, 0, 1, 0}, {81, 0, 1, 1}, {100, 0, 1, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Version);
		USound* Out = NewSound();
		// None of these values is what construction leaves, so a field that was not stored or not
		// read shows up after loading.
		Out->EditorId = 1234;
		Out->LinkedEditorId = 55;
		Out->HasLipSync = 1;
		Out->LipSyncName = TEXT("line01.lip");
		TArray<BYTE> Bytes;
		FVersionedWriter W(Bytes, C.Version);
		Out->Serialize(W);
		// The object base is written alone to learn its size, so the expected count does not
		// depend on what the base stores.
		TArray<BYTE> Base;
		FVersionedWriter BaseWriter(Base, C.Version);
		Out->UObject::Serialize(BaseWriter);
		// The name takes 1 byte for its length and 11 for the ten characters of "line01.lip" with
		// their terminator. Version 30 thus adds 4 + 5 = 9 bytes to the base, version 72 adds 8
		// and version 100 adds 4 + 4 + 16 = 24.
		const INT Expected = Base.Num() + 4 + (C.Obsolete ? 5 : 0) + (C.Extra ? 4 : 0) + (C.LipSync ? 4 + 1 + 11 : 0);
		EXPECT_EQ(Bytes.Num(), Expected);
		USound* In = NewSound();
		// The reader needs the writer's version, or it would look for fields that are not there
		// and read the rest out of place.
		FVersionedReader R(Bytes, C.Version);
		In->Serialize(R);
		EXPECT_EQ(In->EditorId, 1234);
		// A version that does not store the value leaves the -1 from construction.
		EXPECT_EQ(In->LinkedEditorId, C.Extra ? 55 : -1);
		EXPECT_EQ(In->HasLipSync, C.LipSync ? 1u : 0u);
		EXPECT_EQ(enginetest::Narrow(In->LipSyncName), C.LipSync ? "line01.lip" : "");
		delete Out;
		delete In;
	}
}

TEST(Sound, LipSyncNamesStayInTheirFolder)
{
	for (const TCHAR* Bad : {TEXT("../x.lip"), TEXT("..\\x.lip"), TEXT("a/b.lip"), TEXT("C:x.lip"), TEXT(".hidden"), TEXT(""), TEXT("line\n01.lip")})
		EXPECT_FALSE(appIsPlainFileName(Bad));
	EXPECT_TRUE(appIsPlainFileName(TEXT("line01.lip")));
	// A package naming a file outside the folder, or with a control character, loads without the track.
	for (const TCHAR* Stored : {TEXT("..\\..\\System\\Glasshollow3.ini"), TEXT("line\x01.lip")})
	{
		USound* Out = NewSound();
		Out->HasLipSync = 1;
		Out->LipSyncName = Stored;
		TArray<BYTE> Bytes;
		FMemoryWriter W(Bytes);
		Out->Serialize(W);
		USound* In = NewSound();
		FMemoryReader R(Bytes);
		In->Serialize(R);
		// Both the flag and the name must be cleared, so the loaded sound no longer claims a
		// track.
		EXPECT_FALSE(In->HasLipSync) << enginetest::Narrow(FString(Stored));
		EXPECT_TRUE(In->LipSyncName.IsEmpty());
		delete Out;
		delete In;
	}
}

TEST(Sound, DurationIsAskedUntilTheSubsystemKnowsIt)
{
	USound* S = NewSound();
	// No engine or no audio (NOSOUND): unknown.
	EXPECT_EQ(S->GetDuration(), -1.0f);
	UEngine& Fake = *static_cast<UEngine*>(UObject::ConstructObject(UEngineTestSoundEngine::StaticClass(), GTransientPackage));
	UEngine* Saved = GTheEngine;
	// The fake engine has to be the global one, because GetDuration finds the audio subsystem
	// through it.
	GTheEngine = &Fake;
	Fake.Audio = static_cast<UAudioSubsystem*>(UObject::ConstructObject(UEngineTestDurationAudio::StaticClass(), GTransientPackage));
	UEngineTestDurationAudio::Asked = 0;
	// Id 3 is unknown to the fake, and an unknown answer is not kept: two calls ask twice.
	S->EditorId = 3;
	EXPECT_EQ(S->GetDuration(), -1.0f);
	EXPECT_EQ(S->GetDuration(), -1.0f);
	EXPECT_EQ(UEngineTestDurationAudio::Asked, 2);
	// Id 7 is known. The first call asks a third time and keeps 2.5, the second answers from the
	// sound, and so the count stops at 3.
	S->EditorId = 7;
	EXPECT_EQ(S->GetDuration(), 2.5f);
	EXPECT_EQ(S->GetDuration(), 2.5f);
	EXPECT_EQ(UEngineTestDurationAudio::Asked, 3);
	// The subsystem goes first and the pointer to it is cleared, then the global is restored, and
	// only then is the engine deleted, so nothing points at a deleted object.
	delete Fake.Audio;
	Fake.Audio = nullptr;
	GTheEngine = Saved;
	delete &Fake;
	delete S;
}

TEST(Sound, TheFaceTrackComesFromTheLipSyncFileAndGoesWithTheSound)
{
	enginetest::FEngineEnvironment Env("");
	std::filesystem::create_directories(Env.Dir.Path + "/System");
	ASSERT_TRUE(Env.Files.SetDefaultDirectory(enginetest::Wide(Env.Dir.Path + "/System").c_str()));
	// The default directory is System, and the tracks lie beside it under Data/lipsync in a folder
	// named after the current language. Asking for the language keeps the test independent of the
	// one set.
	const std::string Folder = Env.Dir.Path + "/Data/lipsync/" + enginetest::Narrow(FString(appGetLanguage()));
	std::filesystem::create_directories(Folder);

	FLipSyncTrack Track;
	Track.FrameRate = 30.f;
	for (INT i = 0; i < 3; ++i)
	{
		FLipSyncFrame F;
		// The frame numbers run -1, 0, 1, so the first one is negative.
		F.FrameNumber = i - 1;
		F.Visemes.AddItem(appPackViseme(2, 0.5f));
		Track.Frames.AddItem(F);
	}
	TArray<BYTE> Good;
	FMemoryWriter TrackWriter(Good);
	ASSERT_TRUE(SerializeLipSyncTrack(TrackWriter, Track));
	enginetest::WriteFile(Folder + "/good.lip",
		std::string(reinterpret_cast<const char*>(Good.GetData()), static_cast<size_t>(Good.Num())));
	// The same track claiming a thousand frames.
	std::string Bad(reinterpret_cast<const char*>(Good.GetData()), static_cast<size_t>(Good.Num()));
	// Bytes 16 and 17 are the low bytes of the little-endian frame count. E8 03 reads as 0x03E8 =
	// 1000, while the data still holds three frames, so the reader runs out of bytes.
	Bad[16] = static_cast<char>(0xE8);
	Bad[17] = 0x03;
	enginetest::WriteFile(Folder + "/bad.lip", Bad);

	const struct
	{
		const TCHAR* Name;
		UBOOL bTrack;
	} Cases[] = { { TEXT("good.lip"), 1 }, { TEXT("bad.lip"), 0 }, { TEXT("missing.lip"), 0 } };
	for (const auto& C : Cases)
	{
		USound* Out = NewSound();
		Out->HasLipSync = 1;
		Out->LipSyncName = C.Name;
		TArray<BYTE> Bytes;
		FMemoryWriter W(Bytes);
		Out->Serialize(W);
		USound* In = NewSound();
		FMemoryReader R(Bytes);
		In->Serialize(R);
		// A damaged or missing track must not mark the package's archive as failed, since that
		// would spoil the loading of what follows the sound.
		EXPECT_FALSE(R.IsError()) << "the sound loads whatever its file holds";
		ASSERT_EQ(In->LipSyncData != nullptr, C.bTrack != 0) << enginetest::Narrow(FString(C.Name));
		// A read file's name is spent; one that gave no track is kept for its warnings.
		EXPECT_EQ(In->LipSyncName.IsEmpty(), C.bTrack != 0);
		if (In->LipSyncData)
		{
			EXPECT_EQ(In->LipSyncData->FrameCount, 3);
			EXPECT_EQ(In->LipSyncData->Frames(2).Visemes(0), appPackViseme(2, 0.5f));
		}
		delete Out;
		delete In;
	}
}
