// The character's natives called from bytecode: every index holds its own
// handler under a named row of the game's module; each reads exactly the
// arguments script writes, answers neutrally without a mesh, and reaches the
// pawn's own operation with one.
#include "PawnAnimFixture.h"
#include "PawnNativeCall.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "game/Pawns/EPlayerController.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
	using pawntest::Name;
	using pawntest::Obj;
	using pawntest::Var;

	// The tests write a native's call as bytecode, step it once on a pawn and check both the
	// answer and that no code is left over. A shared table holds one sample call per native; it
	// drives the registration check and a sweep over a pawn without a mesh. The remaining tests
	// use a rigged pawn and look at what the call changed in the pawn or its skeletal instance.
	// Operands are written in the order the native reads them, so a change to a native's
	// parameters has to be made in the table as well.
	FScriptAssembler& Bool(FScriptAssembler& C, UBOOL b) { return C.Token(b ? EX_True : EX_False); }
	// Returns the assembler it was given, so calls can be nested. The innermost operand is written
	// first: Vec(C.IntConst(3)) writes the integer, then the vector.
	FScriptAssembler& Vec(FScriptAssembler& C) { return C.VectorConst(1.f, 2.f, 3.f); }

	// Every native of the character with arguments of the kinds it reads.
	struct FNativeCall
	{
		INT Index;
		// Receives the object the call will run on, because variable operands are looked up in its
		// class. Left empty for a native that is only checked for its registration.
		std::function<void(FScriptAssembler&, UObject*)> Args;
	};
	const std::vector<FNativeCall>& AllCalls()
	{
		// The values hardly matter here, but kinds and order do: an operand too many or too few
		// leaves code unread or halts the frame. Row 1106, for example, writes a byte, two vectors
		// and four floats.
		static const std::vector<FNativeCall> Calls = {
			{1005, [](FScriptAssembler& C, UObject*) { Vec(C); }},
			{1006, [](FScriptAssembler& C, UObject*) { Vec(C.IntConst(3)); }},
			{1007, [](FScriptAssembler& C, UObject*) { Vec(C).ByteConst(3); }},
			{1008, [](FScriptAssembler& C, UObject*) { C.FloatConst(1.f).IntConst(-1); }},
			{1009, [](FScriptAssembler&, UObject*) {}},
			{1010, [](FScriptAssembler& C, UObject*) { Bool(C, 0); }},
			{1011, [](FScriptAssembler& C, UObject*) { Bool(C, 0); }},
			{1083, [](FScriptAssembler&, UObject*) {}},
			{1106, [](FScriptAssembler& C, UObject*) { Vec(Vec(C.ByteConst(0))).FloatConst(-45).FloatConst(45).FloatConst(-30).FloatConst(30); }},
			{1108, [](FScriptAssembler& C, UObject*) { Vec(Vec(C.ByteConst(1))).FloatConst(0).FloatConst(0).FloatConst(0).FloatConst(0); }},
			{1113, [](FScriptAssembler& C, UObject*) { Vec(C).FloatConst(0.5f).FloatConst(0.5f).FloatConst(1).FloatConst(1).FloatConst(1); }},
			{1126, [](FScriptAssembler& C, UObject*) { C.IntConst(100); }},
			{1167, [](FScriptAssembler& C, UObject*) { Obj(C, nullptr); }},
			{1143, [](FScriptAssembler&, UObject*) {}},
			{1145, [](FScriptAssembler&, UObject*) {}},
			{1192, [](FScriptAssembler&, UObject*) {}},
			{1194, [](FScriptAssembler&, UObject*) {}},
			{1196, [](FScriptAssembler& C, UObject*) { Vec(C.IntConst(1)).ByteConst(0); }},
			{1323, [](FScriptAssembler& C, UObject*) { C.FloatConst(1.f); }},
			{1375, [](FScriptAssembler&, UObject*) {}},
			{1376, [](FScriptAssembler& C, UObject*) { Bool(Vec(C), 0); }},
			{1377, [](FScriptAssembler& C, UObject* S) { Var(Var(C, S, TEXT("PreviousLocation")), S, TEXT("Acceleration")); }},
			{1420, [](FScriptAssembler& C, UObject*) { C.IntConst(0).FloatConst(2.f); }},
			{1503, [](FScriptAssembler& C, UObject*) { Obj(Vec(C), nullptr); }},
			{1531, [](FScriptAssembler& C, UObject*) { Bool(Bool(Bool(Bool(Name(C, TEXT("Walk")).FloatConst(1).FloatConst(0.1f), 0), 0), 0), 0); }},
			{1533, [](FScriptAssembler& C, UObject*) { Bool(Bool(Bool(Name(C, TEXT("Walk")).FloatConst(1).FloatConst(0.1f), 0), 0), 0); }},
			{1537, [](FScriptAssembler& C, UObject*) { Name(C, TEXT("Walk")); }},
			{1538, [](FScriptAssembler& C, UObject*) {
				 // Split into statements because each helper takes the assembler as its first
				 // argument. In order: a name, a float, a bone name, two floats, an integer, a
				 // false, a float, a false and a float.
				 Name(C, TEXT("Walk")).FloatConst(0.5f);
				 Name(C, TEXT("B Spine")).FloatConst(1).FloatConst(0).IntConst(7);
				 Bool(Bool(C, 0).FloatConst(0.1f), 0).FloatConst(-1);
			 }},
			// Its set is one struct value, which only a script variable of that struct can pass.
			{1542, nullptr},
			{1543, [](FScriptAssembler& C, UObject*) {
				 // The five names are separate operands here, followed by the vector, a float, an
				 // integer and a float.
				 for (const TCHAR* N : {TEXT("Walk"), TEXT("Walk"), TEXT("Walk"), TEXT("Walk"), TEXT("Walk")}) Name(C, N);
				 Vec(C).FloatConst(0).IntConst(0).FloatConst(1);
			 }},
			{1544, [](FScriptAssembler& C, UObject*) { Bool(C.FloatConst(0).FloatConst(0), 0); }},
			{1545, [](FScriptAssembler& C, UObject* S) { Var(C, S, TEXT("ActionAnimLock")); }},
			{1546, [](FScriptAssembler&, UObject*) {}},
			{1547, [](FScriptAssembler& C, UObject*) { Name(C, TEXT("Idle")).FloatConst(1).FloatConst(0.5f); }},
			{1548, [](FScriptAssembler& C, UObject*) { C.IntConst(0).FloatConst(-1); }},
			{1549, [](FScriptAssembler& C, UObject*) { C.IntConst(0); }},
			{1552, [](FScriptAssembler& C, UObject*) { Vec(C); }},
			{1553, [](FScriptAssembler&, UObject*) {}},
			{1554, [](FScriptAssembler& C, UObject*) { Obj(Obj(C, nullptr), nullptr); }},
			{1655, [](FScriptAssembler&, UObject*) {}},
			{1656, [](FScriptAssembler& C, UObject*) { Obj(C, nullptr); }},
			{1659, [](FScriptAssembler& C, UObject*) { Bool(C, 1); }},
			{1660, [](FScriptAssembler& C, UObject*) { C.FloatConst(0.5f).FloatConst(0.f); }},
			{1687, [](FScriptAssembler& C, UObject*) { Name(C, TEXT("Idle")); }},
			{1699, [](FScriptAssembler&, UObject*) {}},
			{1700, [](FScriptAssembler& C, UObject* S) {
				 // The three results are out parameters, which need real variables to write to.
				 // These float fields of the pawn are merely borrowed for that, and their own
				 // meaning plays no part.
				 Var(Var(Var(C.IntConst(0), S, TEXT("TickMilliseconds")), S, TEXT("LastSplashCheckTime")), S, TEXT("LastSpeedSampleTime"));
			 }},
			{1701, [](FScriptAssembler& C, UObject*) { Bool(C.FloatConst(0).FloatConst(0.2f), 0); }},
			{1702, [](FScriptAssembler& C, UObject*) { C.FloatConst(1).FloatConst(0.5f); }},
			{1703, [](FScriptAssembler& C, UObject*) { C.FloatConst(0.3f); }},
			{1704, [](FScriptAssembler&, UObject*) {}},
			{2301, [](FScriptAssembler& C, UObject*) { C.IntConst(0).IntConst(3); }},
			{2515, [](FScriptAssembler&, UObject*) {}},
			{2516, [](FScriptAssembler& C, UObject*) { C.IntConst(4); }},
			{2517, [](FScriptAssembler& C, UObject*) { Vec(Name(C, TEXT("B Head")).RotationConst(0, 1000, 0)).FloatConst(1).FloatConst(1).IntConst(1); }},
			{2518, [](FScriptAssembler& C, UObject*) { Name(C, TEXT("B Head")); }},
			{2519, [](FScriptAssembler&, UObject*) {}},
			{2521, [](FScriptAssembler& C, UObject*) { C.IntConst(0).ByteConst(0); }},
			{2523, [](FScriptAssembler& C, UObject*) { Name(C, TEXT("CellBone")); }},
			{2524, [](FScriptAssembler& C, UObject*) { Obj(C, nullptr).IntConst(1); }},
			{2526, [](FScriptAssembler& C, UObject*) { Obj(C, nullptr); }},
			{2527, [](FScriptAssembler&, UObject*) {}},
			{3052, [](FScriptAssembler& C, UObject*) { C.RotationConst(0, 1000, 0).IntConst(0).FloatConst(0); }},
			{3053, [](FScriptAssembler& C, UObject*) { C.IntConst(10); }},
		};
		return Calls;
	}

	class PawnNatives : public ::testing::Test
	{
	protected:
		pawntest::FPawnRig Rig;
		ALevelInfo* Info = nullptr;

		void SetUp() override
		{
			// The landing sequences must be in the specs before the rig is built, as the landing
			// test expects to find them on the mesh.
			auto Specs = pawntest::DefaultSpecs();
			for (const TCHAR* N : {TEXT("LandHard"), TEXT("LandSoft"), TEXT("LandHeavy"), TEXT("Landed")}) Specs.push_back({N, 10, 10.f});
			Rig.Build(AEPawn::StaticClass(), Specs);
			// The heights of 10 and 60 are what the reference bone test expects to read back.
			Rig.PlaceBones({{TEXT("B Pelvis"), FVector(0, 0, 10)}, {TEXT("B Head"), FVector(0, 0, 60)}});
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			// The frame length that turning is measured by: a rate of 20000 a second becomes 2000
			// units a call.
			Info->FrameDeltaTime = 0.1f;
			Rig.Pawn->LevelInfo = Info;
		}
		void TearDown() override { delete Info; }

		// Steps one native on the rigged pawn and returns what it wrote. Preset fills the result
		// beforehand, so a test that passes 7 and expects 0 proves that the native wrote its
		// answer and did not just leave the result untouched.
		template <class T> T Call(INT Index, const std::function<void(FScriptAssembler&)>& Args, T Preset = T())
		{
			FScriptAssembler Code;
			Code.Native(Index);
			if (Args) Args(Code);
			Code.EndParms();
			T Out = Preset;
			const pawntest::FCallOutcome R = pawntest::StepOn(Rig.Pawn, Code, &Out);
			EXPECT_FALSE(R.bHalted) << Index;
			// Checked for every call, so even a call without an expectation of its own proves that
			// its operands were read to the end.
			EXPECT_EQ(R.Unread, 0) << Index;
			return Out;
		}
		// For calls whose answer is of no interest. The result has room for one INT only, so a
		// native that answers with something larger goes through Call with its own type, as 1194
		// does with FVector.
		void Run(INT Index, const std::function<void(FScriptAssembler&)>& Args = nullptr) { Call<INT>(Index, Args); }
	};
}

TEST(PawnNativeRows, EveryIndexHoldsItsOwnHandlerUnderANamedRowOfTheGame)
{
	gametest::GameScriptPackage();
	// With the placeholders in place, a filled slot alone proves nothing. The loop therefore asks
	// for a handler that is neither the bad token nor a placeholder.
	appRegisterNativePlaceholders();
	std::vector<INT> Indices;
	for (const FNativeCall& C : AllCalls()) Indices.push_back(C.Index);
	// Natives of the controller, which have no sample call in the table and are checked for their
	// registration only.
	for (INT Controller : {1029, 1298, 1394, 3501, 3502}) Indices.push_back(Controller);
	for (INT Index : Indices)
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		const FNativeRegistrationRow* Row = appFindNativeRegistration(Index);
		// Stops the test here, since the row is read right after.
		ASSERT_NE(Row, nullptr) << Index;
		ASSERT_NE(Row->ClassName, nullptr) << Index;
		EXPECT_NE(Row->NativeName, nullptr) << Index;
		ASSERT_NE(Row->Module, nullptr) << Index;
		EXPECT_STREQ(Row->Module, "game") << Index;
	}
}

TEST_F(PawnNatives, EveryNativeReadsItsArgumentsAndAnswersNeutrallyWithoutAMesh)
{
	// Built without the rig and so without a mesh or instance. It still gets the level info, so
	// the mesh is what the natives have to do without.
	AEPawn* Bare = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
	Bare->LevelInfo = Info;
	for (const FNativeCall& Call : AllCalls())
	{
		// Native 1542 has no sample call, as its struct operand cannot be written as a constant.
		if (!Call.Args) continue;
		SCOPED_TRACE(Call.Index);
		FScriptAssembler Code;
		Code.Native(Call.Index);
		Call.Args(Code, Bare);
		Code.EndParms();
		// A vector gives enough room for a native that answers with one, such as 1194.
		FVector Out(0, 0, 0);
		const pawntest::FCallOutcome R = pawntest::StepOn(Bare, Code, &Out);
		EXPECT_FALSE(R.bHalted);
		EXPECT_EQ(R.Unread, 0);
	}
	// Native 1700 had this field as its first out parameter in the sweep above.
	EXPECT_EQ(Bare->TickMilliseconds, 0.f) << "no channel: no alpha";
	delete Bare;
}

TEST_F(PawnNatives, TheBodyPartsOfImpulsesAreCheckedAndTheJitterReachesEveryPart)
{
	struct FCase
	{
		INT Part;
		INT Queued;
	};
	// Parts 0 to 16 exist. The cases take both ends of that range and the nearest values outside
	// it, which must queue nothing.
	for (const FCase& C : {FCase{0, 1}, FCase{16, 1}, FCase{17, 0}, FCase{-1, 0}, FCase{1000, 0}})
	{
		// Emptied for each case, so the count belongs to this call alone.
		Rig.Inst->PendingBodyImpulses.Empty();
		Run(1006, [&](FScriptAssembler& A) { A.IntConst(C.Part).VectorConst(0, 0, 5); });
		ASSERT_EQ(Rig.Inst->PendingBodyImpulses.Num(), C.Queued) << C.Part;
		if (C.Queued) EXPECT_EQ(Rig.Inst->PendingBodyImpulses(0).Body, C.Part);
	}
	Run(1323, [](FScriptAssembler& A) { A.FloatConst(2.f); });
	// One call queues an offset for each of the 17 parts, in order. Only the length of 2 is
	// checked, not the direction.
	ASSERT_EQ(Rig.Inst->PendingBodyOffsets.Num(), 17);
	for (INT i = 0; i < 17; ++i)
	{
		EXPECT_EQ(Rig.Inst->PendingBodyOffsets(i).Body, i);
		EXPECT_NEAR(Rig.Inst->PendingBodyOffsets(i).Impulse.Size(), 2.f, 1e-3f);
	}
}

TEST_F(PawnNatives, TheChannelNativesAnswerForChannelsTheInstanceHoldsOnly)
{
	Rig.Inst->SetBlendAlpha(2, 0.25f);
	// A value the native would not answer with, so an out parameter that was never written would
	// show.
	Rig.Pawn->TickMilliseconds = Rig.Pawn->LastSplashCheckTime = Rig.Pawn->LastSpeedSampleTime = 7.f;
	Run(1700, [&](FScriptAssembler& A) {
		Var(Var(Var(A.IntConst(2), Rig.Pawn, TEXT("TickMilliseconds")), Rig.Pawn, TEXT("LastSplashCheckTime")), Rig.Pawn,
			TEXT("LastSpeedSampleTime"));
	});
	EXPECT_FLOAT_EQ(Rig.Pawn->TickMilliseconds, 0.25f);
	// One index below the channels and one far beyond them.
	for (INT Missing : {-1, 500})
	{
		// Set again for each index, because the previous call has overwritten it.
		Rig.Pawn->TickMilliseconds = 7.f;
		Run(1700, [&](FScriptAssembler& A) {
			Var(Var(Var(A.IntConst(Missing), Rig.Pawn, TEXT("TickMilliseconds")), Rig.Pawn, TEXT("LastSplashCheckTime")), Rig.Pawn,
				TEXT("LastSpeedSampleTime"));
		});
		EXPECT_EQ(Rig.Pawn->TickMilliseconds, 0.f) << Missing;
		EXPECT_EQ(Call<INT>(1549, [&](FScriptAssembler& A) { A.IntConst(Missing); }, 7), 0) << Missing;
		EXPECT_EQ(Call<INT>(1548, [&](FScriptAssembler& A) { A.IntConst(Missing).FloatConst(-1); }, 7), 0) << Missing;
		// This call and the two copies below carry no expectation besides those in Call: with a
		// missing channel, as source or as target, they must read their operands and return.
		Run(1420, [&](FScriptAssembler& A) { A.IntConst(Missing).FloatConst(3.f); });
		Run(2301, [&](FScriptAssembler& A) { A.IntConst(0).IntConst(Missing); });
		Run(2301, [&](FScriptAssembler& A) { A.IntConst(Missing).IntConst(0); });
	}
	// A real copy and a real fade of the upper channels.
	Rig.Inst->PlayAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 1, 0, 0, 0, 0);
	// Copies from the first channel to the second one named, so channel 3 takes over the walk just
	// started on channel 0.
	Run(2301, [](FScriptAssembler& A) { A.IntConst(0).IntConst(3); });
	EXPECT_EQ(Rig.Inst->GetChannelSequence(3), FName(TEXT("Walk")));
	EXPECT_EQ(Call<INT>(1549, [](FScriptAssembler& A) { A.IntConst(0); }), 1);
	// Given a weight of its own first, so the fade below would be noticed if it reached this
	// channel.
	Rig.Inst->SetBlendAlpha(7, 0.9f);
	// A fade to 0.5 over no time, which takes effect within the call and needs no tick.
	Run(1660, [](FScriptAssembler& A) { A.FloatConst(0.5f).FloatConst(0.f); });
	for (INT Ch : {1, 2, 3, 4, 5, 6, 9}) EXPECT_FLOAT_EQ(Rig.Inst->GetBlendAlpha(Ch), 0.5f) << Ch;
	EXPECT_FLOAT_EQ(Rig.Inst->GetBlendAlpha(7), 0.9f) << "the recovery channel is not an upper one";
}

TEST_F(PawnNatives, GroupsWeightsAndBoneDirectionsReachTheInstance)
{
	Run(1083);
	// The pairs below go up to channel 12, so the list needs at least 13 entries before it can be
	// indexed.
	ASSERT_GE(Rig.Inst->ChannelGroups.Num(), 13);
	// Channel first, then the channel it is grouped under; -1 stands for none.
	const INT Expected[][2] = {{5, 0}, {6, 0}, {7, 5}, {8, 6}, {11, 3}, {12, 3}, {4, 3}, {0, -1}, {9, -1}};
	for (const auto& E : Expected) EXPECT_EQ(Rig.Inst->ChannelGroups(E[0]), E[1]) << E[0];

	const INT Bones = Rig.Mesh->Bones.Num();
	// The count is held between 1 and the number of bones: 0 and -5 both give one weight, and
	// 100000 gives one for each bone. All the weights start at 1.
	for (const auto& C : {std::pair<INT, INT>{4, 4}, {0, 1}, {-5, 1}, {100000, Bones}})
	{
		Run(2516, [&](FScriptAssembler& A) { A.IntConst(C.first); });
		ASSERT_EQ(Rig.Inst->InstanceWeights.Num(), C.second) << C.first;
		for (INT i = 0; i < Rig.Inst->InstanceWeights.Num(); ++i) EXPECT_EQ(Rig.Inst->InstanceWeights(i), 1.f);
	}

	Run(2517, [](FScriptAssembler& A) { Vec(Name(A, TEXT("B Head")).RotationConst(0, 1000, 0)).FloatConst(1).FloatConst(1).IntConst(1); });
	ASSERT_EQ(Rig.Inst->BoneControllersA.Num(), 1);
	EXPECT_EQ(Rig.Inst->BoneControllersA(0).Rotation.Yaw, 1000);
	EXPECT_EQ(Rig.Inst->BoneControllersA(0).RotationAlpha, 1.f);
	// Clearing a bone that has no controller must not remove the one set for the head.
	Run(2518, [](FScriptAssembler& A) { Name(A, TEXT("B Spine")); });
	EXPECT_EQ(Rig.Inst->BoneControllersA.Num(), 1) << "another bone's controller stays";
	Run(2518, [](FScriptAssembler& A) { Name(A, TEXT("B Head")); });
	EXPECT_EQ(Rig.Inst->BoneControllersA.Num(), 0);

	// A mark put into the first sequence, which is the Idle asked for by name in the next line.
	Rig.Set->Sequences(0).Words[0] = 42;
	EXPECT_EQ(Call<INT>(1687, [](FScriptAssembler& A) { Name(A, TEXT("Idle")); }), 42);
	// The preset of 7 shows that an unknown name is answered with 0.
	EXPECT_EQ(Call<INT>(1687, [](FScriptAssembler& A) { Name(A, TEXT("NoSuchAnim")); }, 7), 0);
}

TEST_F(PawnNatives, TurningFacingAndSpeedAnswerFromThePawn)
{
	// A full turn is 65536 units, so 16384 is a quarter turn, which takes the facing from the X
	// axis to the Y axis.
	Rig.Pawn->Rotation = FRotator(0, 16384, 0);
	const FVector Facing = Call<FVector>(1194, nullptr);
	EXPECT_NEAR(Facing.X, 0.f, 1e-4f);
	EXPECT_NEAR(Facing.Y, 1.f, 1e-4f);

	// TurnRate 20000 a second, a frame of 0.1 s: 2000 units a call.
	Rig.Pawn->TurnRate = 20000;
	struct FCase
	{
		INT From, To;
		FLOAT Blend;
		INT Arrived, Yaw;
	};
	// A target within one step of 2000 is reached exactly, in either direction. One at 5000 is
	// approached by a full step, and one at 2003 still counts as not arrived, although only 3
	// units are missing.
	const FCase Cases[] = {
		{0, 1500, 0.f, 1, 1500}, {0, 5000, 0.f, 0, 2000}, {0, -1500, 0.f, 1, -1500}, {0, 2003, 0.f, 0, 2000},
	};
	for (const FCase& C : Cases)
	{
		Rig.Pawn->Rotation = FRotator(0, C.From, 0);
		const INT Arrived = Call<INT>(3052, [&](FScriptAssembler& A) { A.RotationConst(0, C.To, 0).IntConst(0).FloatConst(C.Blend); }, 7);
		EXPECT_EQ(Arrived, C.Arrived) << C.To;
		// Folds the yaw into a signed 16-bit value, so that -1500 matches whether it is stored as
		// such or as 64036.
		EXPECT_EQ(static_cast<SWORD>(Rig.Pawn->Rotation.Yaw & 0xFFFF), C.Yaw) << C.To;
	}
	EXPECT_FLOAT_EQ(Call<FLOAT>(3053, [](FScriptAssembler& A) { A.IntConst(10); }), 400.f);
}

TEST_F(PawnNatives, TheLandingIsChosenByTheFallAndTheOutValueSaysWhetherOneStarted)
{
	Rig.Pawn->SoftLandAnim = FName(TEXT("LandSoft"));
	Rig.Pawn->HeavyLandAnim = FName(TEXT("LandHeavy"));
	Rig.Pawn->HardLandAnim = FName(TEXT("LandHard"));
	Rig.Pawn->LandedAnim = FName(TEXT("Landed"));
	struct FCase
	{
		FLOAT FallZ;
		UBOOL bAccelerating;
		const TCHAR* Anim;
		INT Started;
	};
	// A fall at 700 is already heavy, and one at 699 is soft. The same soft fall while the pawn
	// accelerates starts no landing, so movement is not interrupted.
	const FCase Cases[] = {
		{-700.f, 0, TEXT("LandHeavy"), 1},
		{-699.f, 0, TEXT("LandSoft"), 1},
		{-699.f, 1, nullptr, 0},
	};
	for (const FCase& C : Cases)
	{
		// Cleared for each row, so the heavy fall of the first does not carry over into the next.
		Rig.Pawn->bHeavyFall = 0;
		// Puts a known sequence on the base channel; the row without a landing must find it
		// unchanged.
		Rig.Inst->PlayAnim(0, FName(TEXT("Idle")), 1.f, 0.f, 1, 0, 0, 0, 0);
		Rig.Pawn->Velocity = FVector(0, 0, C.FallZ);
		Rig.Pawn->Acceleration = C.bAccelerating ? FVector(1, 0, 0) : FVector(0, 0, 0);
		// The field doubles as the out parameter. Starting from 7, both a 0 and a 1 must have been
		// written by the native.
		Rig.Pawn->ActionAnimLock = 7;
		Run(1545, [&](FScriptAssembler& A) { Var(A, Rig.Pawn, TEXT("ActionAnimLock")); });
		EXPECT_EQ(Rig.Pawn->ActionAnimLock, C.Started) << C.FallZ;
		EXPECT_EQ(Rig.Inst->GetChannelSequence(0), C.Anim ? FName(C.Anim) : FName(TEXT("Idle"))) << C.FallZ;
		// A landing that starts also brings the pawn to a stop.
		if (C.Started) EXPECT_EQ(Rig.Pawn->Velocity, FVector(0, 0, 0));
	}
	// The end of a landing already playing is left alone, and counts as landed.
	Rig.Inst->PlayAnim(0, FName(TEXT("Landed")), 1.f, 0.f, 0, 0, 0, 0, 0);
	// Fast enough for a heavy landing, so the unchanged sequence below shows that the one already
	// playing took precedence.
	Rig.Pawn->Velocity = FVector(0, 0, -900.f);
	Rig.Pawn->ActionAnimLock = 7;
	Run(1545, [&](FScriptAssembler& A) { Var(A, Rig.Pawn, TEXT("ActionAnimLock")); });
	EXPECT_EQ(Rig.Pawn->ActionAnimLock, 1);
	EXPECT_EQ(Rig.Inst->GetChannelSequence(0), FName(TEXT("Landed")));
}

TEST_F(PawnNatives, ThePostureClassFollowsCrouchAndSpeed)
{
	struct FCase
	{
		UBOOL bCrouched;
		FLOAT Speed;
		BYTE Class;
	};
	// Standing adds 1 and a speed above 0.65 adds 2: crouched at 0.65 gives 0, crouched at 0.66
	// gives 2, and standing at full speed gives 3.
	for (const FCase& C : {FCase{1, 0.65f, 0}, FCase{0, 0.65f, 1}, FCase{1, 0.66f, 2}, FCase{0, 1.f, 3}})
	{
		// Assigns the whole flag word, so nothing remains from the case before.
		Rig.Pawn->PawnFlags = C.bCrouched ? PF_IsCrouched : 0u;
		Rig.Pawn->PawnSpeedFraction = C.Speed;
		Run(1699);
		EXPECT_EQ(Rig.Pawn->PostureClass, C.Class) << C.bCrouched << " " << C.Speed;
	}
}

TEST_F(PawnNatives, TheReferenceBonesAreReadIntoTheOutVectors)
{
	// The mesh names its two reference bones by index, so they are looked up from the bones the
	// fixture has placed.
	Rig.Mesh->FixedBoneA = Rig.Mesh->FindBone(FName(TEXT("B Pelvis")));
	Rig.Mesh->FixedBoneB = Rig.Mesh->FindBone(FName(TEXT("B Head")));
	// The two vector fields are borrowed as out parameters; the first receives bone A and the
	// second bone B.
	Run(1377, [&](FScriptAssembler& A) { Var(Var(A, Rig.Pawn, TEXT("PreviousLocation")), Rig.Pawn, TEXT("Acceleration")); });
	// The answer is in world space: the pelvis offset of 10 is added to the pawn's location.
	EXPECT_EQ(Rig.Pawn->PreviousLocation, Rig.Pawn->Location + FVector(0, 0, 10));
	EXPECT_EQ(Rig.Pawn->Acceleration, Rig.Pawn->Location + FVector(0, 0, 60));
}
