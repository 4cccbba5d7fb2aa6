#include "game/Rules/GameScriptClasses.h"
#include "game/Rules/ScriptClassBuilder.h"

#include "core/Base/Archive.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "game/Pawns/EPlayerController.h"

#include <cstring>

namespace
{
	constexpr DWORD ParmFlags = SCRIPTPARM_In;
	constexpr DWORD OutParmFlags = SCRIPTPARM_Out;
	constexpr DWORD ReturnParmFlags = SCRIPTPARM_Return;

	const FGameScriptClassName GClassNames[] = {
		{TEXT("GHPawn"), TEXT("AEPawn")},
		{TEXT("GHPlayerController"), TEXT("AEPlayerController")},
		{TEXT("GHGameInfo"), TEXT("ATesseraGameInfo")},
		{TEXT("GHMover"), TEXT("AMover")},
		{TEXT("GHMissionPattern"), TEXT("AEPattern")},
		{TEXT("GHMissionItem"), TEXT("AEInventoryItem")},
		{TEXT("GHPlaceableCharge"), TEXT("AEPlaceableCharge")},
	};

	// X, Y, Z floats and Pitch, Yaw, Roll ints, laid out as the engine's own types.
	UStruct* MakeStruct(UObject* Package, const TCHAR* Name, const TCHAR* const* Members, UBOOL Floats)
	{
		UStruct* S = ConstructObject<UStruct>(UStruct::StaticClass(), Package, FName(Name), OF_Public);
		for (INT i = 2; i >= 0; --i)
		{
			if (Floats) appRegisterNativeProperty<UFloatProperty>(S, Members[i], 0, TEXT(""), CPF_Edit);
			else appRegisterNativeProperty<UIntProperty>(S, Members[i], 0, TEXT(""), CPF_Edit);
		}
		FArchive Ar;
		S->LayoutProperties(Ar, 1);
		return S;
	}

}

INT appGameScriptClassCount()
{
	return static_cast<INT>(sizeof(GClassNames) / sizeof(GClassNames[0]));
}

const FGameScriptClassName& appGameScriptClassAt(INT Index)
{
	return GClassNames[Index >= 0 && Index < appGameScriptClassCount() ? Index : 0];
}

UBOOL appBuildGameScriptClasses(UObject* Package, FString& Error)
{
	if (!Package)
	{
		Error = TEXT("no package to build the game's classes into");
		return 0;
	}
	UClass* Classes[sizeof(GClassNames) / sizeof(GClassNames[0])] = {};
	for (INT i = 0; i < appGameScriptClassCount(); ++i)
		if (!(Classes[i] = appNewGameScriptClass(Package, GClassNames[i], Error))) return 0;
	UClass* PawnClass = Classes[0];
	UClass* ControllerClass = Classes[1];
	UClass* GameClass = Classes[2];
	UClass* MoverClass = Classes[3];
	UClass* MissionPatternClass = Classes[4];
	UClass* MissionItemClass = Classes[5];
	UClass* ChargeClass = Classes[6];

	static const TCHAR* const VectorMembers[] = {TEXT("X"), TEXT("Y"), TEXT("Z")};
	static const TCHAR* const RotatorMembers[] = {TEXT("Pitch"), TEXT("Yaw"), TEXT("Roll")};
	UStruct* Vector = MakeStruct(Package, TEXT("Vector"), VectorMembers, 1);
	UStruct* Rotator = MakeStruct(Package, TEXT("Rotator"), RotatorMembers, 0);

	{
		// The player's pawn: its native class brings the sizes and speeds; this one is the player's.
		FScriptClassBuilder B(Package, PawnClass);
		// The inventory classes a loadout spawns for the pawn (its class's list is the defaults').
		UArrayProperty* Carried = B.Property<UArrayProperty>(PawnClass, TEXT("InventoryClasses"), CPF_Edit, TEXT("Inventory"));
		B.ClassProperty(Carried, TEXT("InventoryClassesElement"), appGetStaticClass(TEXT("AActor")), CPF_Edit, TEXT(""));
		// The torch the pawn takes out the first time its light is asked for.
		B.ClassProperty(PawnClass, TEXT("FlashLightClass"), appGetStaticClass(TEXT("AActor")), CPF_Edit, TEXT("Pawn"));
		B.Finish();
		if (UClass* Torch = appGetStaticClass(TEXT("AEFlashLight"))) B.SetDefault<UClass*>(TEXT("FlashLightClass"), Torch);
		DWORD Flags2 = 0;
		B.GetDefault(TEXT("ActorFlags2"), Flags2);
		B.SetDefault<DWORD>(TEXT("ActorFlags2"), Flags2 | AF2_IsPlayerPawn);
	}
	{
		FScriptClassBuilder B(Package, ControllerClass);
		// The axes and buttons the input bindings drive.
		static const TCHAR* const Axes[] = {TEXT("aLookUp"), TEXT("aTurn"), TEXT("aStrafe"), TEXT("aBaseY"),
			TEXT("aMouseY"), TEXT("aMouseX"), TEXT("aForward")};
		for (const TCHAR* Axis : Axes) B.Property<UFloatProperty>(ControllerClass, Axis, CPF_Input, TEXT("Input"));
		B.Property<UByteProperty>(ControllerClass, TEXT("bRun"), CPF_Input, TEXT("Input"));
		// The crouch button: held, the pawn wants to crouch.
		B.Property<UByteProperty>(ControllerClass, TEXT("bDuck"), CPF_Input, TEXT("Input"));
		// The jump button: a vault over or onto the obstacle ahead.
		B.Property<UByteProperty>(ControllerClass, TEXT("bJump"), CPF_Input, TEXT("Input"));
		// The pick-up button lifts, and then throws, what lies within reach; the close-action
		// button breaks or strikes what is ahead, in the states it enters.
		B.Property<UByteProperty>(ControllerClass, TEXT("bPickUp"), CPF_Input, TEXT("Input"));
		B.Property<UByteProperty>(ControllerClass, TEXT("bCloseAction"), CPF_Input, TEXT("Input"));
		// The torch button: out and lit, or off.
		B.Property<UByteProperty>(ControllerClass, TEXT("bTorch"), CPF_Input, TEXT("Input"));
		// What a crane desk reads while the player works it: the claw's raise and
		// lower buttons, their alternate values taken as distances, and the button
		// that leaves the desk.
		for (const TCHAR* Claw : {TEXT("bRaiseClaw"), TEXT("bLowerClaw"), TEXT("AltRaiseClaw"), TEXT("AltLowerClaw"), TEXT("bLeaveInteraction")})
			B.Property<UByteProperty>(ControllerClass, Claw, CPF_Input, TEXT("Input"));
		B.State(TEXT("s_BreakObject"));
		B.State(TEXT("s_ShortRangeAttack"));
		// The states the traversal moves run in, so the scans offer what each allows.
		for (const TCHAR* Move : {TEXT("s_PlayerWalking"), TEXT("s_Ledge"), TEXT("s_HandOverHand"), TEXT("s_ZipLine"), TEXT("s_NarrowLadder"),
				 TEXT("s_Pipe"), TEXT("s_NarrowGap"), TEXT("s_Beam")})
			B.State(Move);
		// The interactions offered to the player, and the one it is engaged in.
		B.ObjectProperty(ControllerClass, TEXT("CurrentInteraction"), AActor::StaticClass(), 0);
		B.ObjectProperty(ControllerClass, TEXT("InteractionManager"), UObject::StaticClass(), 0);
		// The interaction used while hanging on the co-operative rope, and the label an interaction's animation plays from.
		B.ObjectProperty(ControllerClass, TEXT("SecondaryInteraction"), AActor::StaticClass(), 0);
		B.Property<UNameProperty>(ControllerClass, TEXT("ReturnLabel"), 0);
		// The state an interaction returns the player to, the dispatch of its co-operative moves and its co-operative flags.
		B.Property<UNameProperty>(ControllerClass, TEXT("ReturnState"), 0);
		B.ObjectProperty(ControllerClass, TEXT("DispatchInteraction"), AActor::StaticClass(), 0);
		B.Property<UIntProperty>(ControllerClass, TEXT("CoopFlags"), 0);
		// The button that starts the offered interaction.
		B.Property<UByteProperty>(ControllerClass, TEXT("bInteraction"), CPF_Input, TEXT("Input"));
		B.Property<UByteProperty>(ControllerClass, TEXT("bInteractionHeld"), 0);
		// The fire button: the weapon in the hand fires on its press.
		B.Property<UByteProperty>(ControllerClass, TEXT("bFire"), CPF_Input, TEXT("Input"));
		// The thing an interaction puts into the pawn's hands (none empties them).
		UFunction* Hand = B.Event(TEXT("ChangeHandObject"));
		B.Property<UIntProperty>(Hand, TEXT("bNotAnItem"), ParmFlags);
		B.ObjectProperty(Hand, TEXT("Object"), AActor::StaticClass(), ParmFlags);
		B.Event(TEXT("InitInputSystem"));
		B.Property<UFloatProperty>(B.Event(TEXT("PlayerTick")), TEXT("DeltaTime"), ParmFlags);
		UFunction* View = B.Event(TEXT("PlayerCalcView"));
		B.StructProperty(View, TEXT("CameraRotation"), Rotator, OutParmFlags);
		B.StructProperty(View, TEXT("CameraLocation"), Vector, OutParmFlags);
		B.ObjectProperty(View, TEXT("ViewActor"), AActor::StaticClass(), OutParmFlags);
		B.Property<UFloatProperty>(B.Event(TEXT("StepDampingFadeOut")), TEXT("ReturnValue"), ReturnParmFlags);
		// What the interactions and the mission tell the player's HUD.
		UFunction* Hud = B.Event(TEXT("SendHudEvent"));
		B.ObjectProperty(Hud, TEXT("Object"), UObject::StaticClass(), ParmFlags);
		B.Property<UIntProperty>(Hud, TEXT("Flag"), ParmFlags);
		B.Property<UIntProperty>(Hud, TEXT("Code"), ParmFlags);
		// The game's pause: the menus' pages, the game flow and the game over
		// stop the level through the controller, and ask it whether it stands.
		UFunction* Pause = B.Event(TEXT("PauseGame"));
		B.Property<UIntProperty>(Pause, TEXT("ReturnValue"), ReturnParmFlags);
		B.Property<UIntProperty>(Pause, TEXT("bNoSound"), ParmFlags);
		B.Property<UIntProperty>(Pause, TEXT("bPause"), ParmFlags);
		B.Property<UIntProperty>(B.Event(TEXT("PauseGameNotSound")), TEXT("bPause"), ParmFlags);
		UFunction* FlowPause = B.Event(TEXT("GameFlowSetPause"));
		B.Property<UIntProperty>(FlowPause, TEXT("ReturnValue"), ReturnParmFlags);
		B.Property<UIntProperty>(FlowPause, TEXT("bPause"), ParmFlags);
		B.Property<UIntProperty>(B.Event(TEXT("IsGamePaused")), TEXT("ReturnValue"), ReturnParmFlags);
		// The computer's screen lets the player go from the computer he sits at.
		B.Event(TEXT("QuitComputer"));
		// What a computer's camera view keeps of the player's own view (his
		// rotation and zone, -1 while he looks through no camera), and the flag
		// word and blend of the interaction he is engaged in.
		B.StructProperty(ControllerClass, TEXT("SavedViewRotation"), Rotator, 0);
		B.Property<UIntProperty>(ControllerClass, TEXT("SavedZone"), 0);
		B.Property<UIntProperty>(ControllerClass, TEXT("InteractionFlags"), 0);
		B.Property<UFloatProperty>(ControllerClass, TEXT("InteractionBlend"), 0);
		B.Finish();
		B.SetDefault<INT>(TEXT("SavedZone"), -1);
	}
	{
		FScriptClassBuilder B(Package, GameClass);
		B.ClassProperty(GameClass, TEXT("DefaultPawnClass"), appGetStaticClass(TEXT("APawn")), CPF_Edit | CPF_Config, TEXT("GameInfo"));
		B.ClassProperty(GameClass, TEXT("PlayerControllerClass"), appGetStaticClass(TEXT("APlayerController")), CPF_Edit | CPF_Config, TEXT("GameInfo"));
		UFunction* Login = B.Event(TEXT("Login"));
		B.ObjectProperty(Login, TEXT("ReturnValue"), appGetStaticClass(TEXT("APlayerController")), ReturnParmFlags);
		B.Property<UStrProperty>(Login, TEXT("Error"), OutParmFlags);
		B.Property<UStrProperty>(Login, TEXT("Options"), ParmFlags);
		B.Property<UStrProperty>(Login, TEXT("Portal"), ParmFlags);
		B.Finish();
		B.SetDefault<UClass*>(TEXT("PlayerControllerClass"), ControllerClass);
		B.SetDefault<UClass*>(TEXT("DefaultPawnClass"), PawnClass);
	}
	{
		// The game's lift: a pawn that steps on rides it to its first key, and
		// it goes back down once nobody stands on it; whatever is in its way
		// stops it until it has gone. The key positions are
		// measured from the native class's base.
		FScriptClassBuilder B(Package, MoverClass);
		B.Property<UFloatProperty>(MoverClass, TEXT("MoveTime"), CPF_Edit, TEXT("Mover"));
		B.StructProperty(B.Event(TEXT("GetBasePos")), TEXT("ReturnValue"), Vector, ReturnParmFlags);
		B.ObjectProperty(B.Event(TEXT("Attach")), TEXT("Other"), AActor::StaticClass(), ParmFlags);
		B.ObjectProperty(B.Event(TEXT("Detach")), TEXT("Other"), AActor::StaticClass(), ParmFlags);
		UFunction* Encroaching = B.Event(TEXT("EncroachingOn"));
		B.Property<UIntProperty>(Encroaching, TEXT("ReturnValue"), ReturnParmFlags);
		B.ObjectProperty(Encroaching, TEXT("Other"), AActor::StaticClass(), ParmFlags);
		B.Finish();
		B.SetDefault<FLOAT>(TEXT("MoveTime"), 1.f);
	}
	{
		// The built-in mission's master pattern: its frame is the mission's rules.
		FScriptClassBuilder B(Package, MissionPatternClass);
		B.Property<UIntProperty>(MissionPatternClass, TEXT("AlarmLimit"), CPF_Edit, TEXT("Mission"));
		B.Property<UFloatProperty>(MissionPatternClass, TEXT("TimeLimit"), CPF_Edit, TEXT("Mission"));
		B.Property<UIntProperty>(MissionPatternClass, TEXT("GoalPoints"), CPF_Edit, TEXT("Mission"));
		B.ObjectProperty(MissionPatternClass, TEXT("MissionItem"), AActor::StaticClass(), CPF_Edit);
		B.Property<UByteProperty>(MissionPatternClass, TEXT("GoalZone"), CPF_Edit, TEXT("Mission"));
		B.Property<UFloatProperty>(B.Event(TEXT("Tick")), TEXT("DeltaTime"), ParmFlags);
		B.Finish();
		B.SetDefault<INT>(TEXT("GoalPoints"), 50);
		// Seen by the guards three times, the player has failed.
		B.SetDefault<INT>(TEXT("AlarmLimit"), 3);
	}
	{
		// The thing the built-in mission asks the player to take: its pick-up puts it into the inventory.
		FScriptClassBuilder B(Package, MissionItemClass);
		UFunction* Pickup = B.Event(TEXT("NotifyPickup"));
		B.Property<UIntProperty>(Pickup, TEXT("ReturnValue"), ReturnParmFlags);
		B.ObjectProperty(Pickup, TEXT("User"), appGetStaticClass(TEXT("AController")), ParmFlags);
		B.Finish();
	}
	{
		// The charge a placing spot puts into the player's hand: drawn by its
		// static mesh, set off by one point of damage, gone once set off.
		FScriptClassBuilder B(Package, ChargeClass);
		B.Event(TEXT("Destructed"));
		B.Finish();
		constexpr BYTE DrawsItsStaticMesh = 8;
		// The gameplay object's "destructible" damage flag.
		constexpr DWORD Destructible = 0x1;
		B.SetDefault<BYTE>(TEXT("DrawType"), DrawsItsStaticMesh);
		B.SetDefault<INT>(TEXT("HitPoints"), 1);
		DWORD Damage = 0;
		B.GetDefault(TEXT("DamageFlags"), Damage);
		B.SetDefault<DWORD>(TEXT("DamageFlags"), Damage | Destructible);
	}
	return 1;
}
