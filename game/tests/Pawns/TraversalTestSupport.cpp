/*
 * Builds one script class whose events are native recorders, and sets up the room in which tests
 * drive a controller of that class. ProbeControllerClass installs a symbol lookup and declares the
 * states and events; when an event fires, the handler for its shape reads the arguments from the
 * frame's locals, appends an offer to one shared list and, where the event returns something,
 * writes the shared answer back. SetUp clears both before each test. The handlers read raw memory,
 * so their parameter structs, the shape table and the declarations made by the class builder must
 * change together.
 */
#include "TraversalTestSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/PhysicsConstants.h"
#include "game/Rules/ScriptClassBuilder.h"

#include <cstring>

namespace traversaltest
{
	// A function-local static, so the recorders and the tests share one list. It outlives each
	// test, which is why SetUp clears it.
	std::vector<FOffer>& Offers()
	{
		static std::vector<FOffer> List;
		return List;
	}
	UBOOL& Answer()
	{
		static UBOOL Value = 1;
		return Value;
	}
	// Returns copies in firing order, so a result stays valid when later events grow the shared
	// list.
	std::vector<FOffer> OffersOf(const TCHAR* Event)
	{
		std::vector<FOffer> Out;
		for (const FOffer& O : Offers())
			if (O.Event == FName(Event)) Out.push_back(O);
		return Out;
	}
}

namespace
{
	using namespace traversaltest;

	// One recorder serves many events, so the event's name is taken from the function node of the
	// running frame; a frame without a node records NAME_None.
	FName EventOf(FScriptFrame& Stack) { return Stack.Node ? Stack.Node->GetFName() : FName(NAME_None); }

	FOffer Named(FScriptFrame& Stack)
	{
		FOffer O;
		O.Event = EventOf(Stack);
		return O;
	}

	void RecordMove(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Result;
		// Overlays the event's locals: the parameters in call order, then the return value. The
		// answer reaches the caller through this last slot, not through Result.
		struct FParms { FVector Location; FRotator Rotation; UBOOL ReturnValue; };
		FParms* P = reinterpret_cast<FParms*>(Stack.Locals);
		Offers().push_back({EventOf(Stack), P->Location, P->Rotation, 0});
		P->ReturnValue = Answer();
	}
	void RecordMoveValue(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Result;
		// One INT more than the struct in RecordMove. With the shorter struct the answer would
		// land in the slot of Value and the real return value would stay unwritten.
		struct FParms { FVector Location; FRotator Rotation; INT Value; UBOOL ReturnValue; };
		FParms* P = reinterpret_cast<FParms*>(Stack.Locals);
		Offers().push_back({EventOf(Stack), P->Location, P->Rotation, P->Value});
		P->ReturnValue = Answer();
	}
	void RecordFlag(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Result;
		// Flag events take no parameters, so the return value is the first local and is written at
		// offset 0.
		Offers().push_back(Named(Stack));
		*reinterpret_cast<UBOOL*>(Stack.Locals) = Answer();
	}
	void RecordPlain(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Result;
		Offers().push_back(Named(Stack));
	}
	void RecordBool(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Result;
		FOffer O = Named(Stack);
		// The argument is the only local here, and the event returns nothing, so Answer() plays no
		// part.
		O.Value = *reinterpret_cast<UBOOL*>(Stack.Locals);
		Offers().push_back(O);
	}
	void RecordHeight(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Result;
		FOffer O = Named(Stack);
		// The single float is kept in Location.Z; X and Y stay 0.
		O.Location.Z = *reinterpret_cast<FLOAT*>(Stack.Locals);
		Offers().push_back(O);
	}

	// The enumerators index GHandlers, so both lists must keep the same order: Height is 4 and
	// picks the fifth entry, RecordHeight.
	enum EShape { Move, MoveValue, Flag, Plain, Height, BoolArg };
	struct FEventShape
	{
		const TCHAR* Name;
		EShape Shape;
	};
	const FEventShape Events[] = {
		{TEXT("Ledge"), MoveValue}, {TEXT("WaistLedge"), Move}, {TEXT("FeetLedge"), Move}, {TEXT("LedgeToLadder"), Flag},
		{TEXT("HandOverHand"), Move}, {TEXT("PipeHToPipeV"), Flag}, {TEXT("PipeVToPipeH"), Height}, {TEXT("ZipLine"), MoveValue},
		{TEXT("NarrowLadder"), MoveValue}, {TEXT("TopNarrowLadder"), Move}, {TEXT("Pipe"), Move}, {TEXT("TopPipe"), Move},
		{TEXT("NarrowGap"), Move}, {TEXT("Beam"), MoveValue}, {TEXT("NoGE"), Plain}, {TEXT("FinishDoorOpening"), BoolArg},
	};
	const TCHAR* const States[] = {TEXT("s_Ledge"), TEXT("s_PlayerJumping"), TEXT("s_PlayerWalking"), TEXT("s_Fence"),
		TEXT("s_HandOverHand"), TEXT("s_HandOverHandFeetUp"), TEXT("s_NarrowLadder"), TEXT("s_Pipe"), TEXT("s_ZipLine")};

	FNativeHandler GHandlers[] = {&RecordMove, &RecordMoveValue, &RecordFlag, &RecordPlain, &RecordHeight, &RecordBool};
	// Hands out the address of a table entry, not the function itself, so GHandlers has to keep
	// static storage. Symbols other than the probe's events get null.
	void* LookUp(const TCHAR* Symbol)
	{
		for (const FEventShape& E : Events)
		{
			// The prefix carries the class name used in ProbeControllerClass, so renaming the
			// class means changing both. For the first event the full symbol is
			// intATraversalProbeControllerexecLedge.
			const FString Name = FString(TEXT("intATraversalProbeControllerexec")) + E.Name;
			if (Name == Symbol) return &GHandlers[E.Shape];
		}
		return nullptr;
	}

	UStruct* StructOf(UObject* Package, const TCHAR* Name)
	{
		return Cast<UStruct>(UObject::FindObject(UStruct::StaticClass(), Package, Name));
	}
}

UClass* traversaltest::ProbeControllerClass()
{
	// Set only after Finish, so a failed build leaves it null and the next call tries again.
	static UClass* Built = nullptr;
	if (Built) return Built;
	UObject* Package = gametest::GameScriptPackage();
	// Installed before the class and its events are made, so symbol queries during the build
	// already reach LookUp.
	appInstallNativeSymbolLookup(&LookUp);
	FString Error;
	UClass* Class = appNewGameScriptClass(Package, {TEXT("TraversalProbeController"), TEXT("AEPlayerController")}, Error);
	if (!Class) return nullptr;
	UStruct* Vector = StructOf(Package, TEXT("Vector"));
	UStruct* Rotator = StructOf(Package, TEXT("Rotator"));
	FScriptClassBuilder B(Package, Class);
	for (const TCHAR* State : States) B.State(State);
	for (const FEventShape& E : Events)
	{
		UFunction* F = B.Event(E.Name);
		// Parameters are declared last first.
		switch (E.Shape)
		{
		case Move:
		case MoveValue:
			// With the last parameter declared first, MoveValue goes ReturnValue, Value, Rotation,
			// Location here, which gives the layout Location, Rotation, Value, ReturnValue that
			// RecordMoveValue reads.
			B.Property<UIntProperty>(F, TEXT("ReturnValue"), SCRIPTPARM_Return);
			if (E.Shape == MoveValue) B.Property<UIntProperty>(F, TEXT("Value"), SCRIPTPARM_In);
			B.StructProperty(F, TEXT("Rotation"), Rotator, SCRIPTPARM_In);
			B.StructProperty(F, TEXT("Location"), Vector, SCRIPTPARM_In);
			break;
		case Flag: B.Property<UIntProperty>(F, TEXT("ReturnValue"), SCRIPTPARM_Return); break;
		case Height: B.Property<UFloatProperty>(F, TEXT("Height"), SCRIPTPARM_In); break;
		case BoolArg: B.Property<UIntProperty>(F, TEXT("bValue"), SCRIPTPARM_In); break;
		case Plain: break;
		}
	}
	B.Finish();
	Built = Class;
	return Built;
}

void traversaltest::TraversalRoomTest::SetUp()
{
	ASSERT_NE(gametest::GameScriptPackage(), nullptr);
	ASSERT_NE(ProbeControllerClass(), nullptr);
	roomtest::LevelRoomTest::SetUp();
	// The flag is global, so its old value is kept for TearDown to put back.
	SavedScriptable = GIsScriptable;
	GIsScriptable = 1;
	Offers().clear();
	Answer() = 1;
	C = ConstructObject<AEPlayerController>(ProbeControllerClass(), GTransientPackage);
	P = ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
	S = ConstructObject<UEGameSettings>(UEGameSettings::StaticClass(), GTransientPackage);
	ASSERT_TRUE(C && P && S);
	for (AActor* A : {static_cast<AActor*>(C), static_cast<AActor*>(P)})
	{
		A->Level = Level;
		A->LevelInfo = Info;
		Level->Actors.AddItem(A);
	}
	// Spawned actors get their state frames; these are made by hand.
	C->CreateStateFrame();
	C->Pawn = P;
	C->PlayerPawn = P;
	C->GameSettings = S;
	P->Controller = C;
	Info->FrameDeltaTime = 0.1f;
	Info->SetBegunPlay(1);
	// All radii are equal, so crouching changes only the half-height, from 20 to 14.
	P->CollisionRadius = P->StandRadius = P->CrouchRadius = 10.f;
	P->CollisionHeight = P->StandHeight = 20.f;
	P->CrouchHeight = 14.f;
	P->GrabOffset = FVector(15.f, 0.f, 25.f);
	P->GrabRadius = 12.f;
	P->FeetOffset = FVector(15.f, 0.f, -10.f);
	P->FeetRadius = 12.f;
	P->LedgeHangDistance = 12.f;
	P->LedgeHangHeight = 30.f;
	P->Physics = PM_Walking;
	// Comes after the sizes, because PlacePawn adds CollisionHeight to the feet: -100 + 20 puts
	// the centre at z = -80.
	PlacePawn(0.f, 0.f, 0);
}

void traversaltest::TraversalRoomTest::TearDown()
{
	// The controller and the pawn go with the level's actors.
	Level->GeometryTree.Empty();
	GIsScriptable = SavedScriptable;
	roomtest::LevelRoomTest::TearDown();
}

void traversaltest::TraversalRoomTest::PlacePawn(FLOAT X, FLOAT Y, INT Yaw, FLOAT FeetZ)
{
	P->Location = FVector(X, Y, FeetZ + P->CollisionHeight);
	P->Rotation = FRotator(0, Yaw, 0);
}

void traversaltest::TraversalRoomTest::EnterState(const TCHAR* State)
{
	// A fatal assertion in a helper returns from the helper only; the calling test runs on with
	// the failure recorded.
	ASSERT_EQ(C->GotoState(FName(State)), 1) << coretest::Narrow(State);
	ASSERT_TRUE(C->IsInState(FName(State)));
}

AActor* traversaltest::TraversalRoomTest::AddBlock(const FVector& At, FLOAT Radius, FLOAT Height)
{
	AActor* Block = AddActor(At, Radius, Height, 0);
	Block->ActorFlags2 |= AF2_IsPawn;
	Block->ActorFlags3 |= AF3_CollideActors;
	// Every channel gets the same response, so it makes no difference which one a trace uses.
	// Flags and responses are set before the block enters the collision hash.
	for (BYTE& Response : Block->ChannelResponse) Response = 3;
	Level->CollisionHash->AddActor(Block);
	return Block;
}
