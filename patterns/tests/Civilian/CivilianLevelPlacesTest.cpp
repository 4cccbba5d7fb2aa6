// The level's places a civilian looks up, asked through the native indices
// from bytecode: the claimable points it sees and holds for a while, the
// light that decides the darkness of a volume, and the nearest way into an
// area it is sent to.
#include "CivilianWalledFixture.h"

#include "Level/PhysicsBoxModel.h"
#include "ScriptTestSupport.h"
#include "core/Object/UnClass.h"
#include "engine/Level/Brush.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"

using namespace patterntest;

namespace
{
	// The fixture puts points, light volumes or areas in Info, runs one native through bytecode,
	// then reads the answer and the out parameters back from a raw locals buffer.
	class CivilianLevelPlacesTest : public civtest::CivilianWalledTest
	{
	protected:
		// The base set-up goes first because Civilian and Walls come from it. The clock starts at
		// 10 rather than 0, so an expiry time computed from it differs from a bare duration.
		void SetUp() override
		{
			CivilianWalledTest::SetUp();
			scripttest::RegisterTestTokens();
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Civilian->LevelInfo = Info;
			Walls->TimeSeconds = 10.0;
		}
		void TearDown() override
		{
			Civilian->LevelInfo = nullptr;
			CivilianWalledTest::TearDown();
		}
		// The brush model is bounded by 4000 units each way, so Min and Max have to lie within
		// that.
		AVolume* Box(const FVector& Min, const FVector& Max)
		{
			AVolume* V = ::ConstructObject<AVolume>(AVolume::StaticClass(), GTransientPackage);
			UModel* Brush = ::ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage);
			physicstest::BuildBoxModel(*Brush, FBox(FVector(-4000, -4000, -4000), FVector(4000, 4000, 4000)), {FBox(Min, Max)});
			V->Brush = Brush;
			return V;
		}
		// The state frame has to exist before SetState, which writes through GetStateFrame().
		AActor* Lamp(const TCHAR* State)
		{
			AEAIPawn* L = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			L->CreateStateFrame();
			SetState(L, State);
			return L;
		}
		// Puts a fresh state object carrying just the name straight into the frame; no state code
		// runs. The light tests thus turn on the state's name.
		static void SetState(AActor* A, const TCHAR* State)
		{
			A->GetStateFrame()->StateNode = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(State)));
		}
		// Runs the native the code starts with over Locals; its bool answer.
		UBOOL Run(FScriptAssembler& Code, BYTE* Locals)
		{
			// Callers append the native index and its arguments only; the parameter list is closed
			// here.
			Code.EndParms();
			// 7 is neither 0 nor 1, so a native that leaves its answer unwritten fails a
			// comparison with either.
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Civilian, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Civilian, &Answer);
			EXPECT_FALSE(Frame.Halted);
			return Answer;
		}
		ALevelInfo* Info = nullptr;
	};

	TEST_F(CivilianLevelPlacesTest, ANearbyPointTheCivilianSeesIsClaimedAndNotHandedOutAgainFor300Seconds)
	{
		auto Point = [](const FVector& At, BYTE Flags) {
			FLevelPoint P;
			P.Location = At;
			P.Flags = Flags;
			return P;
		};
		// Each point but the first has one thing against it: the second is nearer but lacks the
		// claim flag, the third is nearest but behind the wall, the fourth is flagged but 1300
		// away.
		Info->LevelPoints.AddItem(Point(FVector(300, 0, 0), LPTF_CivilianClaim));
		Info->LevelPoints.AddItem(Point(FVector(200, 0, 0), 0x1));
		Info->LevelPoints.AddItem(Point(FVector(0, 150, 0), LPTF_CivilianClaim));
		Info->LevelPoints.AddItem(Point(FVector(1300, 0, 0), LPTF_CivilianClaim));
		// Crosses the line from the origin to (0, 150) at Y = 75 and leaves the view along X to
		// (300, 0) open.
		Walls->Walls.push_back({-20.f, 75.f, 20.f, 75.f});
		// The native writes the claimed point to local offset 0. The buffer is zeroed for each
		// call, so nothing carries over from an earlier claim.
		auto Claim = [&](FVector& Out) {
			alignas(16) BYTE Locals[16] = {};
			FScriptAssembler Code;
			Code.Native(2291).VectorConst(0, 0, 0).Token(scripttest::Local).Byte(0);
			const UBOOL bClaimed = Run(Code, Locals);
			Out = *reinterpret_cast<const FVector*>(Locals);
			return bClaimed;
		};
		FVector Got;
		ASSERT_TRUE(Claim(Got)) << "the nearest seen, flagged point within reach";
		EXPECT_EQ(FVector(300, 0, 0), Got);
		// Claimed at 10 and held for 300 seconds: 10 + 300 = 310. The two times tried below lie
		// half a second either side of it.
		EXPECT_FLOAT_EQ(310.f, Info->LevelPoints(0).NextUseTime);
		EXPECT_FALSE(Claim(Got)) << "held by the first claim";
		Walls->TimeSeconds = 309.5;
		EXPECT_FALSE(Claim(Got)) << "still held";
		Walls->TimeSeconds = 310.5;
		EXPECT_TRUE(Claim(Got)) << "free again";
		EXPECT_EQ(FVector(300, 0, 0), Got);
		Walls->Walls.clear();
		// The second claim, made at 310.5, ran out at 610.5. Both points are free at 700, so
		// distance alone decides: 150 beats 300.
		Walls->TimeSeconds = 700.0;
		EXPECT_TRUE(Claim(Got)) << "the wall gone, the nearer one";
		EXPECT_EQ(FVector(0, 150, 0), Got);
		EXPECT_FLOAT_EQ(1000.f, Info->LevelPoints(2).NextUseTime);
		EXPECT_FLOAT_EQ(0.f, Info->LevelPoints(3).NextUseTime) << "beyond 1200 never taken";
	}

	TEST_F(CivilianLevelPlacesTest, TheFirstVolumeWithAPoweredLightThatHoldsThePointDecidesItsDarkness)
	{
		// The boxes overlap from X = 100 to 200, so X = 50 is in the first only, 150 in both and
		// 250 in the second only.
		AVolume* First = Box(FVector(0, -100, -100), FVector(200, 100, 100));
		AVolume* Second = Box(FVector(100, -100, -100), FVector(300, 100, 100));
		AActor* L1 = Lamp(TEXT("s_On"));
		AActor* L2 = Lamp(TEXT("s_Off"));
		struct FCase
		{
			const char* Name;
			FVector P;
			const TCHAR* FirstState;
			UBOOL bFirstLit; // false: the first volume has no light
			UBOOL bFound;
			AActor* Expected;
		} const Cases[] = {
			{"in the first only, its light off", FVector(50, 0, 0), TEXT("s_Off"), 1, 1, L1},
			{"in the first only, its light on", FVector(50, 0, 0), TEXT("s_On"), 1, 0, nullptr},
			{"in both: the first's light on decides", FVector(150, 0, 0), TEXT("s_On"), 1, 0, nullptr},
			{"in both, the first without a light: the second's", FVector(150, 0, 0), TEXT("s_On"), 0, 1, L2},
			{"in the second only", FVector(250, 0, 0), TEXT("s_On"), 1, 1, L2},
			{"in neither", FVector(500, 0, 0), TEXT("s_Off"), 1, 0, nullptr},
		};
		for (const FCase& C : Cases)
		{
			SetState(L1, C.FirstState);
			Info->LightVolumes.Empty();
			// List order is what gives the first volume its say. With a null light it is passed
			// over and the second one decides.
			Info->LightVolumes.AddItem(FLevelLightVolume{First, C.bFirstLit ? L1 : nullptr});
			Info->LightVolumes.AddItem(FLevelLightVolume{Second, L2});
			alignas(16) BYTE Locals[16] = {};
			FScriptAssembler Code;
			Code.Native(2244).VectorConst(C.P.X, C.P.Y, C.P.Z).Token(scripttest::Local).Byte(0);
			EXPECT_EQ(C.bFound, Run(Code, Locals)) << C.Name;
			EXPECT_EQ(C.Expected, *reinterpret_cast<AActor**>(Locals)) << C.Name;
		}
		// This native is asked about one given light. At X = 150 the second light counts as off
		// although the first volume, listed earlier and lit, holds the point too.
		struct FAtCase
		{
			const char* Name;
			FVector P;
			AActor* Light;
			UBOOL bOff;
		} const AtCases[] = {
			{"the second's light off where it shines", FVector(150, 0, 0), L2, 1},
			{"the first's light is on", FVector(150, 0, 0), L1, 0},
			{"the second's light does not reach there", FVector(50, 0, 0), L2, 0},
			{"no light", FVector(150, 0, 0), nullptr, 0},
		};
		// The last case above left this light off.
		SetState(L1, TEXT("s_On"));
		for (const FAtCase& C : AtCases)
		{
			FScriptAssembler Code;
			Code.Native(2245).VectorConst(C.P.X, C.P.Y, C.P.Z);
			Object(Code, C.Light);
			EXPECT_EQ(C.bOff, Ask(Code) & 0xff) << C.Name;
		}
	}

	TEST_F(CivilianLevelPlacesTest, AnAreaIsEnteredByTheEntranceNearestThePointUnlessThePawnIsNearerOnTheMesh)
	{
		AVolume* Area = Box(FVector(500, -100, -100), FVector(900, 200, 100));
		AEAIPawn* West = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		West->Location = FVector(500, 50, 0);
		AEAIPawn* East = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		East->Location = FVector(900, 50, 0);
		// Half a turn, so the east door faces back along -X into the area. The inside point lies
		// 100 units ahead of a door: 900 - 100 = 800 here, 500 + 100 = 600 for the west one.
		East->Rotation = FRotator(0, 32768, 0);
		struct FCase
		{
			const char* Name;
			FVector P;
			FVector PawnAt;
			UBOOL bEnabled;
			UBOOL bFloor;
			UBOOL bFound;
			FVector Entrance;
			INT Data;
			// The point handed in is also an out parameter: it becomes the spot inside the chosen
			// door, or stays as it was when no door is chosen. With the point at 850 nearer than
			// the door at 900 on the mesh, the answer is false, yet door, data and inside point
			// are still filled in.
			FVector Inside;
		} const Cases[] = {
			{"near the east door", FVector(850, 50, 0), FVector(0, 50, 0), 1, 0, 1, FVector(900, 50, 0), 9, FVector(800, 50, 0)},
			{"near the west door", FVector(600, 50, 0), FVector(0, 50, 0), 1, 0, 1, FVector(500, 50, 0), 7, FVector(600, 50, 0)},
			{"on the mesh, the west door nearer than the point", FVector(600, 50, 0), FVector(0, 50, 0), 1, 1, 1, FVector(500, 50, 0), 7,
				FVector(600, 50, 0)},
			{"on the mesh, the point nearer than the east door", FVector(850, 50, 0), FVector(0, 50, 0), 1, 1, 0, FVector(900, 50, 0), 9,
				FVector(800, 50, 0)},
			{"the pawn already inside", FVector(850, 50, 0), FVector(700, 50, 0), 1, 0, 0, FVector(-1, -1, -1), -1, FVector(850, 50, 0)},
			{"the area shut", FVector(850, 50, 0), FVector(0, 50, 0), 0, 0, 0, FVector(-1, -1, -1), -1, FVector(850, 50, 0)},
			{"the point outside", FVector(400, 50, 0), FVector(0, 50, 0), 1, 0, 0, FVector(-1, -1, -1), -1, FVector(400, 50, 0)},
		};
		for (const FCase& C : Cases)
		{
			Info->AreaVolumes.Empty();
			FLevelAreaVolume V;
			V.Volume = Area;
			V.bEnabled = C.bEnabled;
			V.Entrances.AddItem(FAreaEntrance{West, 7});
			V.Entrances.AddItem(FAreaEntrance{East, 9});
			Info->AreaVolumes.AddItem(V);
			// Set on every round, since an earlier case may have left a floor behind. Without a
			// mesh the pawn's distances are not compared.
			if (C.bFloor) LayFloor();
			else Npcs[0]->NavMesh = nullptr;
			Stand(C.PawnAt);
			// A non-null start value, so the null expected after a false answer shows that the
			// native cleared it.
			Civilian->AreaVolume = West;
			// Three slots: the point at 0, the entrance at 16 and its data at 32. The last two
			// start at -1 to show whether the native wrote them.
			alignas(16) BYTE Locals[48] = {};
			*reinterpret_cast<FVector*>(Locals) = C.P;
			*reinterpret_cast<FVector*>(Locals + 16) = FVector(-1, -1, -1);
			*reinterpret_cast<INT*>(Locals + 32) = -1;
			FScriptAssembler Code;
			Code.Native(2230).Token(scripttest::Local).Byte(0).Token(scripttest::Local).Byte(16).Token(scripttest::Local).Byte(32);
			EXPECT_EQ(C.bFound, Run(Code, Locals)) << C.Name;
			EXPECT_EQ(C.Inside, *reinterpret_cast<const FVector*>(Locals)) << C.Name;
			EXPECT_EQ(C.Entrance, *reinterpret_cast<const FVector*>(Locals + 16)) << C.Name;
			EXPECT_EQ(C.Data, *reinterpret_cast<const INT*>(Locals + 32)) << C.Name;
			EXPECT_EQ(C.bFound ? static_cast<AActor*>(Area) : nullptr, Civilian->AreaVolume) << C.Name;
		}
	}
}
