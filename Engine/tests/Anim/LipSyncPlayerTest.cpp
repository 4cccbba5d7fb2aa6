// A spoken line moving the speaker's face: the player follows the sound's
// time along its track, blends the face poses of the speaker's pose table and
// hands them to the mesh instance; missing data or audio leaves the face still.
#include "AnimTestSupport.h"
#include "../Level/ActorTestFixtures.h"
#include "engine/Anim/LipSyncPlayer.h"
#include "engine/Anim/LipSyncTrack.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"

#include "core/Base/MemoryArchives.h"
#include "core/Base/OutputDevice.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Takes the line unless told not to, and plays it while told so.
class UEngineTestLineAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UEngineTestLineAudio, UAudioSubsystem, 0, EngineTest)
public:
	// Counts every request, the refused ones too, so the tests can see a player asking again.
	INT Plays = 0;
	BYTE LastKind = 0;
	UBOOL bTakes = 1;
	UBOOL bPlaying = 1;
	UBOOL PlaySound(AActor*, USound*, BYTE Kind, FLOAT, INT, FLOAT, INT) override
	{
		++Plays;
		LastKind = Kind;
		return bTakes;
	}
	UBOOL IsPlaying(AActor*, USound*) override { return bPlaying; }
};
IMPLEMENT_CLASS(UEngineTestLineAudio)

namespace
{
	constexpr FLOAT HalfPi = 1.5707964f;

	// A quaternion stores the half angle: a turn of 0.4 gives an X of sin(0.2), about 0.199.
	FQuaternion AboutX(FLOAT Radians) { return FQuaternion(std::sin(Radians * 0.5f), 0.f, 0.f, std::cos(Radians * 0.5f)); }

	struct FEntry
	{
		INT Index;
		FLOAT Weight;
	};

	// A speaker whose face table drives Head (the reference bone), Jaw and Lip:
	// pose 1 opens the jaw (a quarter turn about Z, 2 down), pose 2 pushes the lip 4 out.
	struct FSpeaker
	{
		FActorWorld World;
		UEngineTestLineAudio* Audio = nullptr;
		USkeletalMesh* Mesh = nullptr;
		USkeletalMeshInstance* Instance = nullptr;
		AActor* Pawn = nullptr;
		USound* Sound = nullptr;
		FLipSyncTrack* Track = nullptr;
		FLipSyncPlayer Player;

		FSpeaker()
		{
			appInstallActorLinks();
			Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Head"), TEXT("Jaw"), TEXT("Lip") });
			FBonePoseTable& T = Mesh->PoseTable;
			for (const TCHAR* Name : { TEXT("Head"), TEXT("Jaw"), TEXT("Lip") }) T.BoneNames.AddItem(FString(Name));
			T.ReferenceBoneName = TEXT("Head");
			T.BoneCount = 3;
			T.PoseCount = 3;
			const FQuaternion Id(0, 0, 0, 1);
			const FBonePosition Neutral[3] = { { Id, FVector(10, 0, 0) }, { Id, FVector(1, 0, 0) }, { Id, FVector(2, 0, 0) } };
			// All nine entries start out neutral, so a pose changes just the bone that is
			// overwritten afterwards.
			for (INT p = 0; p < 3; ++p)
				for (INT b = 0; b < 3; ++b) T.Poses.AddItem(Neutral[b]);
			// The poses lie one after another, so an entry's index is pose * BoneCount + bone: 4
			// is the jaw in pose 1, and 8 below is the lip in pose 2.
			T.Poses(1 * 3 + 1) = FBonePosition{ animtest::AboutZ(HalfPi), FVector(1, 0, 2) };
			T.Poses(2 * 3 + 2) = FBonePosition{ Id, FVector(2, 0, 4) };
			Pawn = World.Spawn<ATestEventActor>();
			Pawn->Mesh = Mesh;
			// The instance made for this pawn is the one that receives the player's requests, so
			// the tests read the face from it.
			Instance = Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Pawn));
			Audio = animtest::New<UEngineTestLineAudio>();
			Sound = animtest::New<USound>();
			// Longer than any run of ticks in these tests, so a line ends early only when a case
			// shortens it.
			Sound->Duration = 5.f;
			Sound->HasLipSync = 1;
		}
		~FSpeaker() { Sound->FreeLipSync(); }

		// The sound's track, made here the way loading makes it.
		FLipSyncTrack& SetTrack(const std::vector<std::pair<INT, std::vector<FEntry>>>& Frames, FLOAT Rate, DWORD Head = 0)
		{
			// The frames are written to memory and read back through the sound, so the player
			// works on what a real load yields.
			FLipSyncTrack Made;
			Made.FrameRate = Rate;
			for (const auto& [Number, Entries] : Frames)
			{
				FLipSyncFrame F;
				F.FrameNumber = Number;
				F.HeadRotation = Head;
				for (const FEntry& E : Entries) F.Visemes.AddItem(appPackViseme(E.Index, E.Weight));
				Made.Frames.AddItem(F);
			}
			TArray<BYTE> Bytes;
			FMemoryWriter W(Bytes);
			SerializeLipSyncTrack(W, Made);
			FMemoryReader R(Bytes);
			// An ASSERT cannot be used here, since it returns without a value and this function
			// has to return a reference.
			EXPECT_TRUE(Sound->LoadLipSync(R));
			Track = Sound->LipSyncData;
			return *Track;
		}
		void Begin()
		{
			// Init comes first because it hands over the sound and the speaker that Start then
			// works with.
			Player.Init(Sound, Pawn, 6);
			Player.Start();
		}
		// The result points into the instance's array, so it must be looked up again after each
		// tick.
		const FPoseRequest* Request(const TCHAR* Bone) const
		{
			for (INT i = 0; i < Instance->PoseRequests.Num(); ++i)
				if (Instance->PoseRequests(i).BoneName == FName(Bone)) return &Instance->PoseRequests(i);
			return nullptr;
		}
	};
}

TEST(LipSyncPlayer, TheFrameAtTheSoundsTimeBecomesTheFacesPoseRequests)
{
	FSpeaker S;
	ASSERT_NE(S.Instance, nullptr);
	const DWORD Head = FQuatPacked32::Pack(AboutX(0.4f)).Word;
	S.SetTrack({ { 0, { { 1, 0.5f } } }, { 1, { { 1, 0.5f }, { 2, 1.0f } } } }, 10.f, Head);
	S.Begin();
	EXPECT_EQ(S.Instance->PoseWeight, 0.f);
	EXPECT_EQ(S.Instance->PoseWeightTarget, 1.f) << "the face fades in";
	const struct
	{
		FLOAT Delta;
		// The time so far multiplied by the track's rate of 10: 0.05 seconds is position 0.5, and
		// one second more is 10.5.
		FLOAT Position;
		// Pose 1 has weight 0.5 in both frames, so the jaw makes half its quarter turn and drops 1
		// of its 2 units. The lip's weight grows from 0 to 1 between the frames, so half-way it is
		// out by 2 of 4.
		FLOAT JawTurn;
		FLOAT JawDown;
		FLOAT LipOut;
	} Steps[] = {
		{ 0.f, 0.f, HalfPi * 0.5f, 1.f, 0.f },
		// Half-way to frame 1, where the lip pose starts.
		{ 0.05f, 0.5f, HalfPi * 0.5f, 1.f, 2.f },
		// Past the last frame: the last frame stands.
		{ 1.f, 10.5f, HalfPi * 0.5f, 1.f, 4.f },
	};
	for (const auto& Step : Steps)
	{
		S.Player.Tick(Step.Delta, S.Audio);
		ASSERT_TRUE(S.Player.bActive) << Step.Position;
		EXPECT_NEAR(S.Player.Position, Step.Position, 1e-4f);
		ASSERT_EQ(S.Instance->PoseRequests.Num(), 3);
		const FPoseRequest* Jaw = S.Request(TEXT("Jaw"));
		const FPoseRequest* Lip = S.Request(TEXT("Lip"));
		const FPoseRequest* HeadRequest = S.Request(TEXT("Head"));
		ASSERT_TRUE(Jaw && Lip && HeadRequest);
		EXPECT_TRUE(animtest::NearRotation(Jaw->Rotation, animtest::AboutZ(Step.JawTurn), 1e-4f)) << Step.Position;
		EXPECT_TRUE(animtest::Near(Jaw->Position, FVector(1, 0, Step.JawDown), 1e-4f)) << Step.Position;
		EXPECT_TRUE(animtest::Near(Lip->Position, FVector(2, 0, Step.LipOut), 1e-4f)) << Step.Position;
		EXPECT_TRUE(animtest::NearRotation(Lip->Rotation, FQuaternion(0, 0, 0, 1), 1e-4f));
		EXPECT_TRUE(animtest::NearRotation(HeadRequest->Rotation, AboutX(0.4f))) << "the head follows the track, not the poses";
		EXPECT_TRUE(animtest::Near(HeadRequest->Position, FVector(10, 0, 0), 1e-4f));
	}
	// Three ticks but one request: once the sound is taken it is not started again.
	EXPECT_EQ(S.Audio->Plays, 1);
	EXPECT_EQ(S.Audio->LastKind, 6);
	// The index counts in the pose table, where Head comes first, not in the mesh, where it is the
	// second bone.
	EXPECT_EQ(S.Mesh->PoseTable.ReferenceBoneIndex, 0);
}

TEST(LipSyncPlayer, FramesBeforeTheSoundKeepItSilentWhileThePositionMovesOn)
{
	FSpeaker S;
	// At 8 frames a second each tick of 0.125 is one frame long. The track opens with two frames
	// numbered below 0, which come before the sound.
	S.SetTrack({ { -2, {} }, { -1, {} }, { 0, {} }, { 1, {} }, { 2, {} }, { 3, {} } }, 8.f);
	S.Begin();
	const struct
	{
		// In the silent ticks the position is one frame behind the ticks made. From the tick that
		// starts the sound it equals them, so it goes from 2 to 4 without showing 3.
		FLOAT Position;
		INT Plays;
	} Steps[] = { { 0.f, 0 }, { 1.f, 0 }, { 2.f, 0 }, { 4.f, 1 }, { 5.f, 1 } };
	for (const auto& Step : Steps)
	{
		S.Player.Tick(0.125f, S.Audio);
		EXPECT_TRUE(S.Player.bActive);
		EXPECT_EQ(S.Audio->Plays, Step.Plays) << Step.Position;
		EXPECT_NEAR(S.Player.Position, Step.Position, 1e-4f);
	}
}

TEST(LipSyncPlayer, TheLineStopsWhenItEndsOrItsDataOrAudioIsMissing)
{
	const struct
	{
		const char* What;
		// Runs after the track is loaded and before the player starts, so the player meets the
		// changed data from its first tick on.
		std::function<void(FSpeaker&)> Setup;
		std::vector<FLOAT> Ticks;
		UBOOL bActive;
		INT Plays;
		// Stays set when only the face data is missing, because the sound itself was started. It
		// is 0 when the line has ended or never got going.
		UBOOL bStarted;
	} Cases[] = {
		{ "a line that plays on", [](FSpeaker&) {}, { 0.f, 0.25f, 0.25f }, 1, 1, 1 },
		{ "no track: spoken with the face still", [](FSpeaker& S) { S.Sound->FreeLipSync(); }, { 0.f }, 0, 1, 1 },
		{ "no face poses: spoken with the face still",
			[](FSpeaker& S) {
				S.Mesh->PoseTable.BoneCount = 0;
				S.Mesh->PoseTable.Poses.Empty();
			},
			{ 0.f }, 0, 1, 1 },
		{ "no audio subsystem when the sound should start", [](FSpeaker& S) { S.Audio = nullptr; }, { 0.f }, 0, 0, 0 },
		{ "the sound's length is reached", [](FSpeaker& S) { S.Sound->Duration = 0.75f; }, { 0.f, 0.25f, 0.25f }, 0, 1, 0 },
		{ "the audio no longer plays it", [](FSpeaker& S) { S.Audio->bPlaying = 0; }, { 0.f }, 0, 1, 0 },
		{ "the audio refuses it: asked again", [](FSpeaker& S) { S.Audio->bTakes = 0; }, { 0.f, 0.25f }, 1, 2, 0 },
	};
	for (const auto& C : Cases)
	{
		FSpeaker S;
		S.SetTrack({ { 0, { { 1, 1.f } } }, { 1, { { 1, 1.f } } } }, 10.f);
		// Kept apart because one case sets the speaker's pointer to null, and the requests must
		// still be counted.
		UEngineTestLineAudio* Recorder = S.Audio;
		C.Setup(S);
		S.Begin();
		for (const FLOAT Dt : C.Ticks) S.Player.Tick(Dt, S.Audio);
		EXPECT_EQ(S.Player.bActive, C.bActive) << C.What;
		EXPECT_EQ(Recorder->Plays, C.Plays) << C.What;
		EXPECT_EQ(S.Player.bAudioStarted, C.bStarted) << C.What;
		if (!C.bActive)
		{
			// A stop puts the weight at full before fading to 0, even when no face was shown.
			EXPECT_EQ(S.Instance->PoseWeight, 1.f) << C.What;
			EXPECT_EQ(S.Instance->PoseWeightTarget, 0.f) << C.What << ": the face fades out";
			EXPECT_EQ(S.Player.Elapsed, 0.f) << C.What;
			EXPECT_EQ(S.Player.AudioTime, 0.f) << C.What;
		}
		// A player that stopped does nothing more.
		const INT Plays = Recorder->Plays;
		S.Player.Tick(0.25f, S.Audio);
		// A line that is still active may rightly ask for its sound again, so only the stopped
		// ones are held to the old count.
		if (!C.bActive) EXPECT_EQ(Recorder->Plays, Plays) << C.What;
	}
}

TEST(LipSyncPlayer, ATableBeyondWhatThePlayerDrivesOrPosesItLacksMoveNothingAstray)
{
	FSpeaker S;
	FBonePoseTable& T = S.Mesh->PoseTable;
	// Twenty bones of two poses; the reference name is given twice, the last one counts.
	T.BoneNames.Empty();
	T.Poses.Empty();
	T.BoneCount = 20;
	T.PoseCount = 2;
	for (INT b = 0; b < 20; ++b) T.BoneNames.AddItem(b == 3 || b == 5 ? FString(TEXT("Head")) : FString::Printf(TEXT("Face%d"), b));
	for (INT i = 0; i < 40; ++i) T.Poses.AddItem(FBonePosition{ FQuaternion(0, 0, 0, 1), FVector(0, 0, 0) });
	// Pose 1 of bone 1, in a table of 20 bones a pose.
	T.Poses(20 + 1).Position = FVector(0, 0, 3);
	// Pose 7 does not exist: skipped. Pose 1 at full weight.
	S.SetTrack({ { 0, { { 1, 1.f }, { 7, 1.f } } } }, 10.f);
	coretest::FCaptureLog Log;
	FOutputDevice* SavedLog = GLog;
	GLog = &Log;
	S.Begin();
	// Put back before the first assertion, because a failed one leaves the test and GLog would go
	// on pointing at a dead local.
	GLog = SavedLog;
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_NE(Log.Lines[0].find("Current bones==20, MAX_BONES==15"), std::string::npos) << Log.Lines[0];
	EXPECT_EQ(T.ReferenceBoneIndex, 5);
	S.Player.Tick(0.f, S.Audio);
	// The table has 20 bones but the player drives no more than its limit, so bones 0 to 14 get
	// requests and Face15 is the first to go without.
	ASSERT_EQ(S.Instance->PoseRequests.Num(), FLipSyncPlayer::MAX_BONES);
	const FPoseRequest* Moved = S.Request(TEXT("Face1"));
	ASSERT_NE(Moved, nullptr);
	EXPECT_TRUE(animtest::Near(Moved->Position, FVector(0, 0, 3), 1e-5f));
	EXPECT_EQ(S.Request(TEXT("Face15")), nullptr);

	// Without a bone of the reference name the head is left to the poses.
	T.ReferenceBoneName = TEXT("Neck");
	// Starting again looks the reference name up anew, so the index 5 found before must not
	// survive.
	S.Begin();
	EXPECT_EQ(T.ReferenceBoneIndex, INDEX_NONE);
	S.Player.Tick(0.f, S.Audio);
	EXPECT_EQ(S.Instance->PoseRequests.Num(), FLipSyncPlayer::MAX_BONES);
}
