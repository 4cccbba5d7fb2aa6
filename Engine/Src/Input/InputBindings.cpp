// The binding language of the input objects, key names, the bindings of
// keys to commands and the input-property lists of controller classes.
#include "engine/Input/UnInput.h"
#include "engine/Input/InputSeams.h"
#include "engine/Input/Interactions.h"

#include "engine/Client/UnViewport.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryCache.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/System/Localization.h"

#include <cmath>

namespace
{
	// One flag for every input object: an alias never expands inside another.
	UBOOL GAliasRunning = 0;

	enum { PROPERTY_NAME_SIZE = 256, LINE_PIECE = 256 };

	// The low byte is fixed and the class index fills the bits above it, so different classes get
	// different ids: index 3 gives 3 * 256 + 16 = 784.
	QWORD InputListId(const UClass* Class)
	{
		return static_cast<QWORD>(static_cast<DWORD>(Class->GetIndex())) * 256 + 16;
	}

	// The class's input properties of both kinds, in field order.
	void CollectInputProperties(UClass* Class, TArray<UProperty*>& Out)
	{
		for (TFieldIterator<UProperty> It(Class); It; ++It)
			if ((It->PropFlags & CPF_Input) && (It->IsA(UByteProperty::StaticClass()) || It->IsA(UFloatProperty::StaticClass())))
				Out.AddItem(*It);
	}
}

template <class TProperty> BYTE* UInput::FindInputValue(UObject* Object, const TCHAR* Name)
{
	if (!Object) return nullptr;
	const FName Wanted(Name, NameFindOnly);
	if (Wanted == NAME_None) return nullptr;
	UClass* Class = Object->GetClass();
	// The list mixes byte and float properties; without the kind check an axis name could return a
	// byte's address, to be written as a float.
	auto Match = [&](UProperty* P) { return P->GetFName() == Wanted && P->IsA(TProperty::StaticClass()); };

	if (!GMemoryCache.IsInitialized())
	{
		TArray<UProperty*> List;
		CollectInputProperties(Class, List);
		for (INT i = 0; i < List.Num(); ++i)
			if (Match(List(i))) return reinterpret_cast<BYTE*>(Object) + List(i)->Offset;
		return nullptr;
	}
	// The list is built once per class: a count, then the property pointers.
	const QWORD Id = InputListId(Class);
	FCacheItem* Item = nullptr;
	BYTE* Data = GMemoryCache.Get(Id, Item);
	if (!Data)
	{
		TArray<UProperty*> List;
		CollectInputProperties(Class, List);
		// The slots start one pointer size in, for alignment, and the extra pointer pays for that
		// gap: with 8-byte pointers and 3 properties the block is 4 + 24 + 8 = 36 bytes, with the
		// slots in bytes 8 to 31.
		Data = GMemoryCache.Create(Id, Item, static_cast<INT>(sizeof(INT) + List.Num() * sizeof(UProperty*) + sizeof(UProperty*)));
		if (!Data) return nullptr;
		*reinterpret_cast<INT*>(Data) = List.Num();
		UProperty** Slots = reinterpret_cast<UProperty**>(Data + sizeof(UProperty*));
		for (INT i = 0; i < List.Num(); ++i) Slots[i] = List(i);
	}
	BYTE* Found = nullptr;
	const INT Count = *reinterpret_cast<INT*>(Data);
	UProperty** Slots = reinterpret_cast<UProperty**>(Data + sizeof(UProperty*));
	for (INT i = 0; i < Count && !Found; ++i)
		if (Match(Slots[i])) Found = reinterpret_cast<BYTE*>(Object) + Slots[i]->Offset;
	// Get and Create both return the block locked, so both paths release it here, after the last
	// read.
	Item->Unlock();
	return Found;
}

BYTE* UInput::FindButtonProperty(UObject* Object, const TCHAR* Name)
{
	return FindInputValue<UByteProperty>(Object, Name);
}

FLOAT* UInput::FindAxisProperty(UObject* Object, const TCHAR* Name)
{
	return reinterpret_cast<FLOAT*>(FindInputValue<UFloatProperty>(Object, Name));
}

// A press sends the whole line to the viewport; a release does so only for a line that starts with
// OnRelease, with that word cut off. Other lines, such as plain releases, holds and axis moves, go
// straight to Exec below.
void UInput::ExecInputCommands(const TCHAR* Text, FOutputDevice& Ar)
{
	const TCHAR* Stream = Text;
	TCHAR Line[LINE_PIECE];
	while (appParseLine(&Stream, Line, LINE_PIECE))
	{
		const TCHAR* Str = Line;
		if (Action == KA_Press || (Action == KA_Release && appParseCommand(&Str, TEXT("OnRelease"))))
		{
			if (Viewport) Viewport->Exec(Str, Ar);
		}
		else Exec(Str, Ar);
	}
}

// Returns 1 for a consumed command, even when its property was not found. Action and Delta are not
// parameters and must already describe the current key event.
UBOOL UInput::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	if (Viewport && Viewport->Console)
		if (UInteraction* Console = Cast<UInteraction>(Viewport->Console))
			if (Console->InteractionFlags & 0x2) return 0;
	UObject* ControllerObj = ControllerObject();
	FInputController* C = Controller();
	const DWORD Flags = C ? C->GetInputFlags() : 0;
	if (Flags & ICF_SwallowBindings) return 1;

	const TCHAR* Str = Cmd;
	UObject* Pawn = C ? C->GetInputPawn() : nullptr;
	if (!Pawn)
		if (FEngineController* EC = appInterfaceOf<FEngineController>(ControllerObj)) Pawn = EC->GetPawn();
	TCHAR Name[PROPERTY_NAME_SIZE];
	// The controller's property wins over the pawn's. Either object may be null, as the look-up
	// then returns null.
	auto FindButton = [&]() -> BYTE* {
		BYTE* B = FindButtonProperty(ControllerObj, Name);
		return B ? B : FindButtonProperty(Pawn, Name);
	};

	if (appParseCommand(&Str, TEXT("BUTTON")))
	{
		if (!appParseToken(&Str, Name, PROPERTY_NAME_SIZE, 0)) return 1;
		if (BYTE* B = FindButton())
		{
			// A release clears any nonzero value, so it also ends a state set by TOGGLE.
			if (Action == KA_Press) *B = 1;
			else if (Action == KA_Release && *B) *B = 0;
		}
		return 1;
	}
	if (appParseCommand(&Str, TEXT("PULSE")))
	{
		BYTE* B = appParseToken(&Str, Name, PROPERTY_NAME_SIZE, 0) ? FindButton() : nullptr;
		if (!B) Ar.Log(TEXT("Bad Button command"));
		else if (Action == KA_Press) *B = 1;
		return 1;
	}
	if (appParseCommand(&Str, TEXT("TOGGLE")))
	{
		// A press flips only bit 7: the byte goes from 0 to 0x80 and back, and the 1 that BUTTON
		// sets is kept.
		BYTE* B = appParseToken(&Str, Name, PROPERTY_NAME_SIZE, 0) ? FindButton() : nullptr;
		if (!B) Ar.Log(TEXT("Bad Toggle command"));
		else if (Action == KA_Press) *B ^= 0x80;
		return 1;
	}
	if (appParseCommand(&Str, TEXT("AXIS")))
	{
		FLOAT* A = appParseToken(&Str, Name, PROPERTY_NAME_SIZE, 0) ? FindAxisProperty(ControllerObj, Name) : nullptr;
		if (!A)
		{
			Ar.Logf(TEXT("%s Bad Axis command"), Str);
			return 1;
		}
		// ICF_AxesOffA alone leaves the axis at its last value but still consumes the command.
		if ((Flags & ICF_AxesOffA) && !(Flags & ICF_AxesOffB)) return 1;
		FLOAT Speed = 1.0f, Dead = 0.0f;
		appParseFloat(Str, TEXT("SPEED="), Speed);
		appParseFloat(Str, TEXT("DEADZONE="), Dead);
		const FLOAT V = Delta;
		// Without a dead zone the action decides, and one that is neither an axis move nor a hold
		// resets the value to 0. With one, only Delta counts, and the range beyond the zone is
		// stretched to start at 0, which avoids a jump at the edge: Delta 0.6, DEADZONE 0.2 and
		// SPEED 300 give (0.4 / 0.8) * 300 = 150.
		if (Dead == 0.0f)
		{
			if (Action == KA_Axis) *A = V * Speed;
			else if (Action == KA_Hold)
			{
				// Fine aim scales holds but not KA_Axis input. With Delta 1 and SPEED 100 a factor
				// of 0.5 gives 50, while aFire and aAltFire get a fixed 92.
				if (C && (C->GetAimFlags() & AIM_FineAim))
				{
					const UBOOL Fire = !appStricmp(Name, TEXT("aFire")) || !appStricmp(Name, TEXT("aAltFire"));
					*A = V * Speed * (Fire ? 0.92f : C->GetFineAimFactor());
				}
				else *A = V * Speed;
			}
			else *A = 0.0f;
		}
		else if (std::fabs(V) <= Dead) *A = 0.0f;
		else if (V > 0.0f) *A = ((V - Dead) / (1.0f - Dead)) * Speed;
		else *A = -((-V - Dead) / (1.0f - Dead)) * Speed;
		return 1;
	}
	if (appParseCommand(&Str, TEXT("AxisMod")))
	{
		if (Action == KA_Release && C)
		{
			if (Flags & ICF_AxesOffA) return 1;
			FLOAT Inc = 0.0f;
			appParseFloat(Str, TEXT("SpeedInc="), Inc);
			const DWORD Aim = C->GetAimFlags();
			if ((Aim & AIM_FineAim) && (Aim & AIM_Adjustable))
			{
				// The factor is kept from 0.2001 to 1.0: 0.25 with SpeedInc -0.1 would be 0.15 and
				// becomes 0.2001.
				const FLOAT F = C->GetFineAimFactor() + Inc;
				C->SetFineAimFactor(F < 0.2001f ? 0.2001f : (F > 1.0f ? 1.0f : F));
			}
			return 0;
		}
	}
	if (appParseCommand(&Str, TEXT("KEYNAME")))
	{
		Ar.Log(*GetKeyName(appAtoi(Str)));
		return 1;
	}
	if (appParseCommand(&Str, TEXT("KEYBINDING")))
	{
		INT Key = 0;
		if (appParseToken(&Str, Name, PROPERTY_NAME_SIZE, 0) && FindKeyByName(Name, Key)) Ar.Log(*Bindings[Key]);
		return 1;
	}
	// Aliases are tried last, so the words above take precedence. While one runs, a word that
	// names another alias falls through to the 0 below.
	if (!GAliasRunning && appParseToken(&Str, Name, PROPERTY_NAME_SIZE, 0))
	{
		const FName Wanted(Name, NameFindOnly);
		if (Wanted != NAME_None)
			for (INT i = 0; i < INPUT_ALIAS_COUNT; ++i)
				if (Aliases[i].Alias == Wanted)
				{
					GAliasRunning = 1;
					ExecInputCommands(*Aliases[i].Command, Ar);
					GAliasRunning = 0;
					return 1;
				}
	}
	return 0;
}

// --- Key names ----------------------------------------------------------------------

FString UInput::GetKeyName(INT Key) const
{
	if (Key < 0 || Key >= NUM_BINDABLE_CODES) return FString();
	FString Name;
	if (KeyEnum) Name = (Key < KeyEnum->Names.Num()) ? FString(*KeyEnum->Names(Key)) : FString();
	else Name = appBuiltInKeyName(Key);
	// Drops the three characters of the IK_ prefix: IK_A becomes A. A shorter name has nothing
	// after them and gives an empty string.
	return Name.Len() < 4 ? FString() : Name.Mid(3);
}

// Takes the name without its prefix; Key is written only on success.
UBOOL UInput::FindKeyByName(const TCHAR* Name, INT& Key) const
{
	if (!Name || !*Name) return 0;
	const FString Full = FString(TEXT("IK_")) + Name;
	if (KeyEnum)
	{
		const FName Wanted(*Full, NameFindOnly);
		if (Wanted == NAME_None) return 0;
		for (INT i = 0; i < KeyEnum->Names.Num() && i < NUM_BINDABLE_CODES; ++i)
			if (KeyEnum->Names(i) == Wanted)
			{
				Key = i;
				return 1;
			}
		return 0;
	}
	for (INT i = 0; i < NUM_BINDABLE_CODES; ++i)
		if (!appStricmp(appBuiltInKeyName(i), *Full))
		{
			Key = i;
			return 1;
		}
	return 0;
}

// Gives the lowest code bound to Command, or the next one when Second is set; 0 also stands for
// none found. The whole binding must match, ignoring case, not just one part of it.
INT UInput::FindKeyForCommand(const TCHAR* Command, UBOOL Second) const
{
	UBOOL SeenFirst = 0;
	for (INT i = 0; i < NUM_BINDABLE_CODES; ++i)
		if (!appStricmp(*Bindings[i], Command))
		{
			if (!Second || SeenFirst) return i;
			SeenFirst = 1;
		}
	return 0;
}

void UInput::FindKeysForCommand(const TCHAR* Command, TArray<INT>& Keys) const
{
	for (INT i = 0; i < NUM_BINDABLE_CODES; ++i)
		if (!appStricmp(*Bindings[i], Command)) Keys.AddItem(i);
}

UBOOL UInput::LocalizedKeyName(INT Key, const TCHAR* Name, FString& Out) const
{
	if (Key >= 48 && Key <= 57) { Out = FString::Printf(TEXT("%i"), Key - 48); return 1; }
	if (Key >= 65 && Key <= 90) { Out = FString::Printf(TEXT("%c"), static_cast<TCHAR>(Key)); return 1; }
	if (Key >= 112 && Key <= 135) { Out = FString::Printf(TEXT("F%i"), Key - 111); return 1; }
	const FString Lookup = FString(TEXT("IK_")) + (Name ? Name : TEXT(""));
	FString Text, None;
	LocalizeToString(TEXT("Interactions"), *Lookup, Text, TEXT("PreGame_PC"), nullptr, 1);
	LocalizeToString(TEXT("Interactions"), TEXT("IK_None"), None, TEXT("PreGame_PC"), nullptr, 1);
	// A text equal to that of IK_None is taken to mean that this key has no name of its own.
	if (!appStricmp(*Text, *None))
	{
		Out.Empty();
		return 0;
	}
	Out = Text;
	return 1;
}

void UInput::SetKeyBinding(const TCHAR* KeyName, const TCHAR* Command, const TCHAR* OldKeyName)
{
	INT Key = 0;
	if (!KeyName || !Command || !FindKeyByName(KeyName, Key)) return;
	INT Old = 0;
	// The new key is already resolved, so an unknown name leaves the old binding alone. Clearing
	// comes before writing, or a move onto the same key would lose the command.
	if (OldKeyName && *OldKeyName && FindKeyByName(OldKeyName, Old)) Bindings[Old].Empty();
	Bindings[Key] = Command;
}

void UInput::MoveKeyBinding(INT NewKey, const TCHAR* Command, INT OldKey)
{
	// With OldKey outside 1 to 254 nothing is written to NewKey either. Command must not point
	// into the old key's own text, which is emptied before the copy.
	if (OldKey <= 0 || OldKey >= 255 || NewKey < 0 || NewKey >= NUM_BINDABLE_CODES) return;
	Bindings[OldKey].Empty();
	Bindings[NewKey] = Command ? Command : TEXT("");
}
