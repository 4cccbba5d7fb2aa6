#include "game/Rules/GameScriptClasses.h"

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
#include "game/Rules/TesseraGameInfo.h"

#include <cstring>

namespace
{
	// A function raised by native code: it must be found by name whatever calls it.
	constexpr DWORD FunctionFlagEvent = 0x00000800;
	constexpr DWORD ParmFlags = static_cast<DWORD>(CPF_Parm);
	constexpr DWORD OutParmFlags = static_cast<DWORD>(CPF_Parm) | static_cast<DWORD>(CPF_OutParm);
	constexpr DWORD ReturnParmFlags = OutParmFlags | static_cast<DWORD>(CPF_ReturnParm);

	const FGameScriptClassName GClassNames[] = {
		{TEXT("GHPawn"), TEXT("AEPawn")},
		{TEXT("GHPlayerController"), TEXT("AEPlayerController")},
		{TEXT("GHGameInfo"), TEXT("ATesseraGameInfo")},
		{TEXT("GHMover"), TEXT("AMover")},
		{TEXT("GHMissionPattern"), TEXT("AEPattern")},
	};

	// Adds the structures, properties and functions of one class, and lays it out.
	class FClassBuilder
	{
	public:
		FClassBuilder(UObject* InPackage, UClass* InClass) : Package(InPackage), Class(InClass) {}

		// Properties are prepended to their owner: declare each owner's last member first.
		template <class TProperty> TProperty* Property(UField* Owner, const TCHAR* Name, DWORD Flags, const TCHAR* Category = TEXT(""))
		{
			return appRegisterNativeProperty<TProperty>(Owner, Name, 0, Category, Flags);
		}
		UStructProperty* StructProperty(UField* Owner, const TCHAR* Name, UStruct* Struct, DWORD Flags, const TCHAR* Category = TEXT(""))
		{
			UStructProperty* P = Property<UStructProperty>(Owner, Name, Flags, Category);
			P->Struct = Struct;
			return P;
		}
		UClassProperty* ClassProperty(UField* Owner, const TCHAR* Name, UClass* MetaClass, DWORD Flags, const TCHAR* Category)
		{
			UClassProperty* P = Property<UClassProperty>(Owner, Name, Flags, Category);
			P->ObjectClass = UClass::StaticClass();
			P->MetaClass = MetaClass;
			return P;
		}
		UObjectProperty* ObjectProperty(UField* Owner, const TCHAR* Name, UClass* ObjectClass, DWORD Flags)
		{
			UObjectProperty* P = Property<UObjectProperty>(Owner, Name, Flags);
			P->ObjectClass = ObjectClass;
			return P;
		}
		// A native-bound event; its parameters follow through the returned function.
		UFunction* Event(const TCHAR* Name)
		{
			UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), Class, FName(Name), OF_Public);
			F->FunctionFlags = FUNC_Native | FunctionFlagEvent;
			Class->AddChildField(F);
			Functions.AddItem(F);
			return F;
		}
		// Lays out every function (parameter block as the loader computes it)
		// and the class, makes its defaults from the super class's, and binds.
		void Finish()
		{
			FArchive Ar;
			for (INT i = 0; i < Functions.Num(); ++i)
			{
				UFunction* F = Functions(i);
				F->LayoutProperties(Ar, 1);
				F->ParmCount = 0;
				F->ParmsSize = 0;
				F->ReturnValueOffset = 0xFFFF;
				for (UField* Field = F->Children; Field; Field = Field->Next)
				{
					UProperty* P = Cast<UProperty>(Field);
					if (!P || !(P->PropFlags & CPF_Parm)) break;
					++F->ParmCount;
					F->ParmsSize = static_cast<_WORD>(P->Offset + P->GetSize());
					if (P->PropFlags & CPF_ReturnParm) F->ReturnValueOffset = P->Offset;
				}
				// Events in the probe range are only delivered while the class probes them.
				const INT NameIndex = F->GetFName().GetIndex();
				if (NameIndex >= SCRIPT_FIRST_PROBE && NameIndex <= SCRIPT_LAST_PROBE)
					Class->ProbeMask |= static_cast<QWORD>(1) << (NameIndex - SCRIPT_FIRST_PROBE);
			}
			Class->LayoutProperties(Ar, 1);
			// Bound first: the default object is built by the native class's constructor.
			Class->Bind();
			for (INT i = 0; i < Functions.Num(); ++i) Functions(i)->Bind();
			Class->Defaults.Empty();
			Class->Defaults.AddZeroed(Class->GetInstanceSize());
			UObject::InitClassDefaults(&Class->Defaults(0), Class, 0);
		}
		template <class T> void GetDefault(const TCHAR* PropertyName, T& Value)
		{
			UProperty* P = Class->FindProperty(PropertyName);
			if (P && P->Offset + static_cast<INT>(sizeof(T)) <= Class->Defaults.Num())
				std::memcpy(&Value, &Class->Defaults(P->Offset), sizeof(T));
		}
		template <class T> void SetDefault(const TCHAR* PropertyName, const T& Value)
		{
			UProperty* P = Class->FindProperty(PropertyName);
			if (P && P->Offset + static_cast<INT>(sizeof(T)) <= Class->Defaults.Num())
				std::memcpy(&Class->Defaults(P->Offset), &Value, sizeof(T));
		}

		UObject* Package;
		UClass* Class;
		TArray<UFunction*> Functions;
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

	UClass* NewClass(UObject* Package, const FGameScriptClassName& Name, FString& Error)
	{
		UClass* Super = appGetStaticClass(Name.NativeSuper);
		if (!Super)
		{
			Error = FString::Printf(TEXT("the native class %s is missing"), Name.NativeSuper);
			return nullptr;
		}
		if (UObject::FindObject(UObject::StaticClass(), Package, Name.Name))
		{
			Error = FString::Printf(TEXT("%s already exists in %s"), Name.Name, Package->GetName());
			return nullptr;
		}
		UClass* C = ConstructObject<UClass>(UClass::StaticClass(), Package, FName(Name.Name), OF_Public | OF_Standalone);
		C->SuperField = Super;
		C->ClassFlags |= Super->ClassFlags & CLASS_Inherit;
		C->WithinClass = Super->WithinClass;
		C->ConfigName = Super->ConfigName;
		C->IgnoreMask = ~static_cast<QWORD>(0);
		return C;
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
		if (!(Classes[i] = NewClass(Package, GClassNames[i], Error))) return 0;
	UClass* PawnClass = Classes[0];
	UClass* ControllerClass = Classes[1];
	UClass* GameClass = Classes[2];
	UClass* MoverClass = Classes[3];
	UClass* MissionPatternClass = Classes[4];

	static const TCHAR* const VectorMembers[] = {TEXT("X"), TEXT("Y"), TEXT("Z")};
	static const TCHAR* const RotatorMembers[] = {TEXT("Pitch"), TEXT("Yaw"), TEXT("Roll")};
	UStruct* Vector = MakeStruct(Package, TEXT("Vector"), VectorMembers, 1);
	UStruct* Rotator = MakeStruct(Package, TEXT("Rotator"), RotatorMembers, 0);

	{
		// The player's pawn: its native class brings the sizes and speeds; this one is the player's.
		FClassBuilder B(Package, PawnClass);
		B.Finish();
		DWORD Flags2 = 0;
		B.GetDefault(TEXT("ActorFlags2"), Flags2);
		B.SetDefault<DWORD>(TEXT("ActorFlags2"), Flags2 | AF2_IsPlayerPawn);
	}
	{
		FClassBuilder B(Package, ControllerClass);
		// The axes and buttons the input bindings drive.
		static const TCHAR* const Axes[] = {TEXT("aLookUp"), TEXT("aTurn"), TEXT("aStrafe"), TEXT("aBaseY"),
			TEXT("aMouseY"), TEXT("aMouseX"), TEXT("aForward")};
		for (const TCHAR* Axis : Axes) B.Property<UFloatProperty>(ControllerClass, Axis, CPF_Input, TEXT("Input"));
		B.Property<UByteProperty>(ControllerClass, TEXT("bRun"), CPF_Input, TEXT("Input"));
		// The crouch button: held, the pawn wants to crouch.
		B.Property<UByteProperty>(ControllerClass, TEXT("bDuck"), CPF_Input, TEXT("Input"));
		// The interactions offered to the player, and the one it is engaged in.
		B.ObjectProperty(ControllerClass, TEXT("CurrentInteraction"), AActor::StaticClass(), 0);
		B.ObjectProperty(ControllerClass, TEXT("InteractionManager"), UObject::StaticClass(), 0);
		// The player's mission (goals, statistics, result), and the button that starts the offered interaction.
		B.ObjectProperty(ControllerClass, TEXT("MissionManager"), UObject::StaticClass(), 0);
		B.Property<UByteProperty>(ControllerClass, TEXT("bInteraction"), CPF_Input, TEXT("Input"));
		B.Property<UByteProperty>(ControllerClass, TEXT("bInteractionHeld"), 0);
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
		B.Event(TEXT("StepDampingFadeOut"));
		B.Finish();
	}
	{
		FClassBuilder B(Package, GameClass);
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
		FClassBuilder B(Package, MoverClass);
		// Where the mover's key positions are measured from.
		B.StructProperty(MoverClass, TEXT("BasePos"), Vector, CPF_Edit, TEXT("Mover"));
		B.StructProperty(B.Event(TEXT("GetBasePos")), TEXT("ReturnValue"), Vector, ReturnParmFlags);
		B.Finish();
	}
	{
		// The built-in mission's master pattern: its frame is the mission's rules.
		FClassBuilder B(Package, MissionPatternClass);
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
	return 1;
}
