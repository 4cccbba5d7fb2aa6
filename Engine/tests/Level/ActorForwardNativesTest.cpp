// The forwarding natives that reach the actor's meshes and materials, the
// pawn's stance and the HUD's owner, from bytecode: the bone location, the
// collision mesh, the render tint, standing up from prone and the HUD's line.
#include "ActorNativeTestSupport.h"
#include "ActorTestFixtures.h"
#include "../Anim/AnimTestSupport.h"
#include "../World/WorldTestSupport.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnViewport.h"
#include "engine/Canvas/LineBatcher.h"
#include "engine/Level/ActorNatives.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/SmallActors.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"

#include <cstring>
#include <string>
#include <vector>

using namespace nativetest;

// A material whose tint the actor's natives may set while it is enabled.
class UTintTestMaterial : public UMaterial
{
	DECLARE_CLASS(UTintTestMaterial, UMaterial, 0, EngineTest)
	BYTE Colour[4] = {1, 2, 3, 4};
	// Cleared, it makes GetRenderTint return null, which models a material whose colour the native
	// must leave as it is.
	UBOOL bTintEnabled = 1;
	// Hands out a pointer into the object itself, so what the native writes lands in Colour, where
	// the tint test reads it back.
	BYTE* GetRenderTint() override { return bTintEnabled ? Colour : nullptr; }
};
IMPLEMENT_CLASS(UTintTestMaterial)

namespace
{
	// Code.Native writes these indexes into the bytecode, so they must match the numbers the
	// natives are registered under.
	enum
	{
		NATIVE_StandFromProne = 1184,
		NATIVE_SetCollisionStaticMesh = 1232,
		NATIVE_GetBoneLocation = 1234,
		NATIVE_SetRenderTint = 2120,
	};

	// A hash that records what each actor's collision mesh was as it left and came back.
	class FRecordingHash : public FCollisionHashBase
	{
	public:
		// One entry for each add or remove, in call order. An empty log therefore proves that the
		// hash was left alone.
		std::vector<std::string> Log;
		void Tick() override {}
		// The mesh is read at the moment of the call, so the text tells whether the field had
		// already been changed by then.
		void AddActor(AActor* A) override { Log.push_back(A->CollisionStaticMesh ? "add with mesh" : "add without"); }
		void RemoveActor(AActor* A) override { Log.push_back(A->CollisionStaticMesh ? "remove with mesh" : "remove without"); }
		// The queries find nothing, since the level uses this hash only to report adds and
		// removes.
		FCheckResult* ActorLineCheck(FChunkStack&, FVector, FVector, FVector, DWORD, AActor*, bool) override { return nullptr; }
		FCheckResult* ActorPointCheck(FChunkStack&, FVector, FVector, DWORD, AActor*) override { return nullptr; }
		FActorLink* ActorOverlapCheck(FChunkStack&, const FVector&, const FVector&) override { return nullptr; }
		FCheckResult* ActorRadiusCheck(FChunkStack&, FVector, FLOAT, INT) override { return nullptr; }
		FCheckResult* ActorEncroachmentCheck(FChunkStack&, AActor*, FVector, FRotator, DWORD) override { return nullptr; }
		void VerifyActor(AActor*) override {}
	};

	// Writes one object argument, with null as a token of its own, and returns the assembler so
	// that EndParms can be chained on.
	FScriptAssembler& ForwardObjectParm(FScriptAssembler& Code, UObject* Object)
	{
		if (Object) Code.Token(EX_ObjectConst).Int(H(Object));
		else Code.Token(EX_NoObject);
		return Code;
	}

	class ActorForwardNatives : public ::testing::Test
	{
	protected:
		FActorWorld W;
		ANativeTestActor* Actor = nullptr;
		// The natives are registered before any bytecode runs. The actor gets a location away from
		// the origin, so that CollectLocations can be told from a default vector.
		void SetUp() override
		{
			RegisterTestNatives();
			appInstallActorLinks();
			Actor = W.Spawn<ANativeTestActor>(FVector(10, 20, 30));
		}
		// Runs the code on the object and returns what the native left in the result. Preset fills
		// it beforehand, which tells a native that writes zero from one that writes nothing.
		template <class T> T Call(UObject* On, FScriptAssembler& Code, T Preset = T())
		{
			T Result = Preset;
			EXPECT_FALSE(StepOn(On, Code, &Result).Halted);
			return Result;
		}
		// For natives without a result: the only check is that the script did not halt.
		void Run(UObject* On, FScriptAssembler& Code) { EXPECT_FALSE(StepOn(On, Code, nullptr).Halted); }
	};
}

TEST_F(ActorForwardNatives, ABonesLocationIsTheInstancesAndNothingForABoneOrSkeletonThatIsNotThere)
{
	// Each bone lies 40 from its parent along X. Thigh, one step from Pelvis, is expected at 40
	// and Foot, three steps away, at 120.
	USkeletalMesh* Mesh = animtest::ChainMesh({TEXT("Pelvis"), TEXT("Thigh"), TEXT("Knee"), TEXT("Foot")}, 40.f);
	ANativeTestActor* Skeletal = W.Spawn<ANativeTestActor>();
	Skeletal->Mesh = Mesh;
	Skeletal->DrawType = 2;
	// Stops the test here if the mesh gives no skeletal instance, since the first three cases rest
	// on it.
	ASSERT_NE(Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Skeletal)), nullptr);
	struct FCase { const char* What; AActor* On; const TCHAR* Bone; FVector Expected; };
	const FCase Cases[] = {
		{"the last bone of the chain", Skeletal, TEXT("Foot"), FVector(120, 0, 0)},
		{"a bone between", Skeletal, TEXT("Thigh"), FVector(40, 0, 0)},
		{"a bone the mesh lacks", Skeletal, TEXT("Tail"), FVector(0, 0, 0)},
		{"an actor without a skeletal mesh", Actor, TEXT("Foot"), FVector(0, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		FScriptAssembler Code;
		Code.Native(NATIVE_GetBoneLocation).NameConst(FName(C.Bone).GetIndex()).EndParms();
		// With (9, 9, 9) put in first, the zero vector of the last two cases must have been
		// written by the native.
		const FVector Got = Call<FVector>(C.On, Code, FVector(9, 9, 9));
		EXPECT_TRUE(animtest::Near(Got, C.Expected)) << C.What;
	}
}

TEST_F(ActorForwardNatives, TheCollisionMeshChangesOnlyToAStaticMeshAndTheHashSeesTheChange)
{
	UStaticMesh* First = worldtest::NewObject<UStaticMesh>();
	UStaticMesh* Second = worldtest::NewObject<UStaticMesh>();
	// A live object of another class, so the refusal has to come from its type and not from a null
	// check.
	UObject* NotAMesh = W.Info;
	FRecordingHash Hash;
	// Kept so that the level does not go on pointing at Hash, which dies with this test.
	FCollisionHashBase* Saved = W.Level->CollisionHash;
	W.Level->CollisionHash = &Hash;
	struct FCase { const char* What; UObject* Given; UBOOL bColliding; UStaticMesh* After; std::vector<std::string> Log; };
	// The rows build on one another, as the actor keeps its mesh from row to row. The last two
	// therefore expect Second to stay, without any remove or add.
	const FCase Cases[] = {
		{"a mesh on an actor outside the hash", First, 0, First, {}},
		{"another on a colliding actor", Second, 1, Second, {"remove with mesh", "add with mesh"}},
		{"something that is not a static mesh", NotAMesh, 1, Second, {}},
		{"none, which is no way to clear it", nullptr, 1, Second, {}},
	};
	for (const FCase& C : Cases)
	{
		Hash.Log.clear();
		// Set directly on the field, so that switching collision on or off leaves no entry of its
		// own in the log.
		if (C.bColliding) Actor->ActorFlags3 |= AF3_CollideActors;
		else Actor->ActorFlags3 &= ~AF3_CollideActors;
		FScriptAssembler Code;
		ForwardObjectParm(Code.Native(NATIVE_SetCollisionStaticMesh), C.Given).EndParms();
		Run(Actor, Code);
		EXPECT_EQ(Actor->CollisionStaticMesh, C.After) << C.What;
		EXPECT_EQ(Hash.Log, C.Log) << C.What;
	}
	// The first change reached a hash that had never seen the actor with a mesh.
	Actor->CollisionStaticMesh = nullptr;
	Hash.Log.clear();
	// The last row left the collide flag set, so the hash is told. The remove still sees null and
	// the add already sees First, which pins the order: remove, assign, add.
	Actor->SetCollisionStaticMesh(First);
	EXPECT_EQ(Hash.Log, (std::vector<std::string>{"remove without", "add with mesh"}));
	W.Level->CollisionHash = Saved;
	Actor->ActorFlags3 &= ~AF3_CollideActors;
	worldtest::DeleteObject(First);
	worldtest::DeleteObject(Second);
}

TEST_F(ActorForwardNatives, TheRenderTintReachesEachEnabledTintableMaterialAsDCBA)
{
	UTintTestMaterial* Tinted = worldtest::NewObject<UTintTestMaterial>();
	UTintTestMaterial* Disabled = worldtest::NewObject<UTintTestMaterial>();
	Disabled->bTintEnabled = 0;
	UTintTestMaterial* Skin = worldtest::NewObject<UTintTestMaterial>();
	UStaticMesh* Mesh = worldtest::NewObject<UStaticMesh>();
	// One enabled tint, one disabled and one empty slot: the native has to cope with a null
	// material as well as with a null from GetRenderTint.
	for (UMaterial* M : {static_cast<UMaterial*>(Tinted), static_cast<UMaterial*>(Disabled), static_cast<UMaterial*>(nullptr)})
	{
		FStaticMeshSection& S = Mesh->Materials(Mesh->Materials.Add());
		S.Material = M;
	}
	USkeletalMesh* Skeletal = animtest::ChainMesh({TEXT("Root"), TEXT("Tip")}, 10.f);
	Skeletal->Materials.AddItem(Skin);
	auto Tint = [&](BYTE A, BYTE B, BYTE C, BYTE D) {
		FScriptAssembler Code;
		Code.Native(NATIVE_SetRenderTint).ByteConst(A).ByteConst(B).ByteConst(C).ByteConst(D).EndParms();
		Run(Actor, Code);
	};
	auto Bytes = [](const UTintTestMaterial* M) { return std::vector<BYTE>(M->Colour, M->Colour + 4); };
	struct FCase { const char* What; BYTE DrawType; UBOOL bStaticMesh, bSkeletal; std::vector<BYTE> Tinted, Skin; };
	// Tint(10, 20, 30, 40) must lie in memory as 40, 30, 20, 10, the last argument in the first
	// byte. In the first three rows the actor has both meshes, so DrawType alone decides which is
	// tinted. The fourth shows that a missing static mesh does not fall back to the skeletal one.
	const FCase Cases[] = {
		{"drawn as its static mesh", 8, 1, 1, {40, 30, 20, 10}, {1, 2, 3, 4}},
		{"drawn with its skeletal mesh", 2, 1, 1, {1, 2, 3, 4}, {40, 30, 20, 10}},
		{"drawn as a sprite", 1, 1, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
		{"drawn as a static mesh it does not have", 8, 0, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
	};
	for (const FCase& C : Cases)
	{
		// Resets the bytes, so that no row can pass on what the row before it wrote.
		for (UTintTestMaterial* M : {Tinted, Disabled, Skin}) std::memcpy(M->Colour, "\x01\x02\x03\x04", 4);
		Actor->DrawType = C.DrawType;
		Actor->StaticMesh = C.bStaticMesh ? Mesh : nullptr;
		Actor->Mesh = C.bSkeletal ? Skeletal : nullptr;
		if (C.bSkeletal) Skeletal->MeshGetInstance(Actor);
		Tint(10, 20, 30, 40);
		EXPECT_EQ(Bytes(Tinted), C.Tinted) << C.What;
		EXPECT_EQ(Bytes(Skin), C.Skin) << C.What;
		EXPECT_EQ(Bytes(Disabled), (std::vector<BYTE>{1, 2, 3, 4})) << C.What << ": a disabled tint stays";
	}
	// Let go before the mesh is deleted, or the actor would keep a dangling pointer.
	Actor->StaticMesh = nullptr;
	worldtest::DeleteObject(Mesh);
}

TEST_F(ActorForwardNatives, StandingFromProneCrouchesOrStandsAsTheRoomAllows)
{
	// Ceiling: the lowest Z of a box over the pawn (0: none). The pawn lies at Z 30.
	struct FCase { const char* What; UBOOL bToCrouch, bNoCheck; FLOAT Ceiling; UBOOL bLow, bCrouched; FLOAT Height; };
	// The heights are half heights and the feet rest at Z 0, so lying takes room up to 60,
	// crouching up to 100 and standing up to 156. A ceiling at 110 thus allows a crouch only, and
	// one at 70 neither.
	const FCase Cases[] = {
		{"room to stand", 0, 0, 0.f, 0, 0, 78.f},
		{"asked to crouch", 1, 0, 0.f, 0, 1, 50.f},
		{"a ceiling that leaves room to crouch only", 0, 0, 110.f, 0, 1, 50.f},
		{"no room at all", 0, 0, 70.f, 1, 0, 30.f},
		{"no checks asked, with room", 0, 1, 0.f, 0, 0, 78.f},
		{"no checks asked, crouching", 1, 1, 0.f, 0, 1, 50.f},
	};
	for (const FCase& C : Cases)
	{
		APawn* Pawn = W.Spawn<APawn>(FVector(0, 0, 78.f));
		// The same radius in every posture leaves the height alone to decide what fits.
		Pawn->CollisionRadius = Pawn->StandRadius = Pawn->CrouchRadius = Pawn->LowRadius = 34.f;
		Pawn->CollisionHeight = Pawn->StandHeight = 78.f;
		Pawn->CrouchHeight = 50.f;
		Pawn->LowHeight = 30.f;
		Pawn->EnterLowPosture();
		ASSERT_TRUE(Pawn->IsLowPosture()) << C.What;
		// Added only once the pawn lies down: at 110 or 70 the box would cut through the standing
		// pawn, which reaches up to 156.
		if (C.Ceiling > 0.f) W.Level->AddBox(FVector(-200, -200, C.Ceiling), FVector(200, 200, 300));
		FScriptAssembler Code;
		Code.Native(NATIVE_StandFromProne).Token(C.bToCrouch ? EX_True : EX_False).Token(C.bNoCheck ? EX_True : EX_False).EndParms();
		Run(Pawn, Code);
		EXPECT_EQ(Pawn->IsLowPosture(), C.bLow) << C.What;
		EXPECT_EQ(Pawn->IsCrouched(), C.bCrouched) << C.What;
		EXPECT_EQ(Pawn->CollisionHeight, C.Height) << C.What;
		// Takes away the box added for this row, so that the next one starts without a ceiling.
		if (C.Ceiling > 0.f) W.Level->Boxes.pop_back();
	}
	// On an actor that is no pawn the parameters are read and nothing happens.
	FScriptAssembler Code;
	Code.Native(NATIVE_StandFromProne).Token(EX_True).Token(EX_False).EndParms();
	// Run's check that the code did not halt is the whole test here.
	Run(Actor, Code);
}

TEST_F(ActorForwardNatives, TheHUDsLineIsDrawnIntoItsOwnersFrameAndNowhereWithoutOne)
{
	enginetest::StartObjectSystem();
	// Starting without lookups, the symbol found below has to come from
	// appInstallActorNativeLookups.
	appResetNativeSymbolLookups();
	appInstallActorNativeLookups();
	// This native is found by its symbol name and called directly, where the other tests go
	// through an index in bytecode.
	FNativeHandler* Handler = static_cast<FNativeHandler*>(appFindNativeSymbol(u"intAHUDexecDraw3DLine"));
	ASSERT_NE(Handler, nullptr);
	AHUD* HUD = W.Spawn<AHUD>();
	APlayerController* Owner = W.Spawn<APlayerController>();
	UViewport* Viewport = worldtest::NewObject<UViewport>();
	FRecordingRenderInterface RI;
	const FColor Red(255, 0, 0, 255);
	struct FCase { const char* What; APlayerController* Owner; UBOOL bPlayer; UBOOL bLocked; UBOOL bDrawn; };
	// The first row has the whole chain: HUD to owner, owner to player, viewport to render
	// interface. Each later row breaks one link and expects no draw call.
	const FCase Cases[] = {
		{"an owner whose viewport is rendering", Owner, 1, 1, 1},
		{"no owner", nullptr, 1, 1, 0},
		{"an owner without a player", Owner, 0, 1, 0},
		{"a viewport outside its frame", Owner, 1, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		RI.Calls.clear();
		HUD->PlayerOwner = C.Owner;
		Owner->Player = C.bPlayer ? Viewport : nullptr;
		// The render interface is what marks a viewport as inside its frame, so null stands for
		// one that is not rendering.
		Viewport->RenderInterface = C.bLocked ? &RI : nullptr;
		// Draw3DLine(Start, End, LineColor), the colour given as a local copy of a constant.
		FScriptAssembler Parms;
		Parms.VectorConst(1, 2, 3).VectorConst(4, 5, 6);
		// The four colour bytes travel packed in one integer; the vertex colours below show that
		// they arrive unchanged.
		Parms.Token(EX_IntConst).Int(static_cast<INT>(Red.DWColor()));
		Parms.EndParms();
		// The frame starts at the first argument, with no native token before it, because the
		// handler is called directly.
		FScriptFrame Frame(nullptr, HUD, Parms.Data(), Parms.Size(), 0, nullptr);
		(*Handler)(HUD, Frame, nullptr);
		const auto Draws = RI.CallsOf(FRenderCall::DrawPrimitive);
		ASSERT_EQ(Draws.size(), C.bDrawn ? 1u : 0u) << C.What;
		if (!C.bDrawn) continue;
		EXPECT_EQ(Draws[0]->Args[0], PT_LineList);
		EXPECT_EQ(Draws[0]->Args[2], 1) << "one line";
		const auto Streams = RI.CallsOf(FRenderCall::SetDynamicStream);
		ASSERT_EQ(Streams.size(), 1u);
		ASSERT_EQ(Streams[0]->Stride, 16);
		// One line is two vertices of 16 bytes, three floats of position and a packed colour,
		// hence 32. Asserted first, this keeps the memcpy from reading past the recorded data.
		ASSERT_EQ(Streams[0]->Data.size(), 32u);
		FLineVertex V[2];
		std::memcpy(V, Streams[0]->Data.data(), sizeof(V));
		EXPECT_EQ(V[0].Position, FVector(1, 2, 3));
		EXPECT_EQ(V[1].Position, FVector(4, 5, 6));
		EXPECT_EQ(V[0].Color, Red);
		EXPECT_EQ(V[1].Color, Red);
		EXPECT_EQ(RI.StateDepth, 0) << "the render state is given back";
	}
	// The render interface is local to this test, so no viewport may keep a pointer to it.
	Viewport->RenderInterface = nullptr;
	Owner->Player = nullptr;
	// The lookups are global, so they are dropped again for the tests that follow.
	appResetNativeSymbolLookups();
}

TEST_F(ActorForwardNatives, AnActorStandsForItsLocationAndItsEventNamesTheActorsTaggedSo)
{
	TArray<FVector> Points;
	Points.AddItem(FVector(1, 1, 1));
	Actor->CollectLocations(Points);
	ASSERT_EQ(Points.Num(), 2);
	EXPECT_EQ(Points(1), FVector(10, 20, 30)) << "appended after what the list held";
	const FName Door(TEXT("Door")), Gate(TEXT("Gate"));
	ANativeTestActor* First = W.Spawn<ANativeTestActor>();
	ANativeTestActor* Other = W.Spawn<ANativeTestActor>();
	ANativeTestActor* Second = W.Spawn<ANativeTestActor>();
	First->Tag = Door;
	Other->Tag = Gate;
	Second->Tag = Door;
	// Targets are searched for in the level's list, which is filled by hand here. Other stands
	// between the two Door actors, so the result must skip it and keep their order.
	for (AActor* A : {static_cast<AActor*>(Actor), static_cast<AActor*>(First), static_cast<AActor*>(Other), static_cast<AActor*>(Second)})
		W.Level->Actors.AddItem(A);
	struct FCase { const char* What; FName Event; UBOOL bHeldFirst; std::vector<AActor*> Expected; };
	// The second row begins with First already among the targets and expects no duplicate. In the
	// third, NAME_None must match nobody rather than act as a tag.
	const FCase Cases[] = {
		{"every actor tagged with the event, in the level's order", Door, 0, {First, Second}},
		{"each of them once", Door, 1, {First, Second}},
		{"no event names nobody", FName(NAME_None), 0, {}},
		{"an event no actor is tagged with", FName(TEXT("Nowhere")), 0, {}},
	};
	for (const FCase& C : Cases)
	{
		Actor->Event = C.Event;
		TArray<AActor*> Targets;
		if (C.bHeldFirst) Targets.AddItem(First);
		Actor->CollectEventTargets(Targets);
		std::vector<AActor*> Got;
		for (INT i = 0; i < Targets.Num(); ++i) Got.push_back(Targets(i));
		EXPECT_EQ(Got, C.Expected) << C.What;
	}
	W.Level->Actors.Empty();
}
