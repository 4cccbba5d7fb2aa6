// The script natives of the interaction master, the interactions and the
// menus host, bound by name ("int" + class + "exec" + name) through one table
// per class; the engine's package installs the look-up with the program.
#include "engine/Input/Interactions.h"
#include "engine/Input/TarskInteraction.h"

#include "engine/Canvas/UnCanvas.h"

#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "core/Script/ScriptTokens.h"

namespace
{
	// The object a native runs on, or none (with a script warning) for another object.
	template <class T> T* InteractionSelf(UObject* Self, FScriptFrame& Stack)
	{
		if (T* Object = Cast<T>(Self)) return Object;
		Stack.Logf(NAME_ScriptWarning, TEXT("Interaction native called on an object of another class"));
		return nullptr;
	}

	// An optional parameter the call left out is compiled as "nothing".
	UBOOL OptionalGiven(const FScriptFrame& Stack)
	{
		return Stack.Code && Stack.Code < Stack.CodeEnd && *Stack.Code != EX_Nothing;
	}

	void intUInteractionMasterexecTravel(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		P_GET(FString, URL)
		P_FINISH
		if (UInteractionMaster* Master = InteractionSelf<UInteractionMaster>(Self, Stack)) Master->Travel(*URL);
	}

	void intUInteractionexecInitialize(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		P_FINISH
		if (UInteraction* I = InteractionSelf<UInteraction>(Self, Stack)) I->Initialize();
	}

	void intUInteractionexecConsoleCommand(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		P_GET(FString, Command)
		P_FINISH
		UInteraction* I = InteractionSelf<UInteraction>(Self, Stack);
		P_RESULT(UBOOL, I ? I->ConsoleCommand(*Command) : 0)
	}

	// The projection natives share their parameters: a vector, then an optional
	// camera location and rotation.
	template <FVector (UInteraction::*Project)(const FVector&, const FVector*, const FRotator*)>
	void ProjectionNative(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		P_GET(FVector, Position)
		const UBOOL HasLocation = OptionalGiven(Stack);
		P_GET_OPT(FVector, CameraLocation, FVector(0.f, 0.f, 0.f))
		const UBOOL HasRotation = OptionalGiven(Stack);
		P_GET_OPT(FRotator, CameraRotation, FRotator(0, 0, 0))
		P_FINISH
		UInteraction* I = InteractionSelf<UInteraction>(Self, Stack);
		const FVector Answer = I ? (I->*Project)(Position, HasLocation ? &CameraLocation : nullptr, HasRotation ? &CameraRotation : nullptr)
								 : FVector(0.f, 0.f, 0.f);
		P_RESULT(FVector, Answer)
	}

	void intUInteractionexecWorldToScreen(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		ProjectionNative<&UInteraction::WorldToScreen>(Self, Stack, Result);
	}

	void intUInteractionexecScreenToWorld(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		ProjectionNative<&UInteraction::ScreenToWorld>(Self, Stack, Result);
	}

	// The menus host a native runs on, its viewport made the UI package manager's current one.
	UGHTarskInteraction* TarskSelf(UObject* Self, FScriptFrame& Stack)
	{
		UGHTarskInteraction* I = InteractionSelf<UGHTarskInteraction>(Self, Stack);
		if (I && I->MenusManager) I->MenusManager->SetCurrentViewport(I->EffectiveViewport());
		return I;
	}

	void intUGHTarskInteractionexecKeyType(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		P_GET(BYTE, Key)
		P_FINISH
		UGHTarskInteraction* I = TarskSelf(Self, Stack);
		P_RESULT(UBOOL, I ? I->KeyType(Key) : 0)
	}

	void intUGHTarskInteractionexecKeyEvent(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		P_GET_REF(BYTE, Key)
		P_GET_REF(BYTE, Action)
		P_GET(FLOAT, Delta)
		P_FINISH
		UGHTarskInteraction* I = TarskSelf(Self, Stack);
		P_RESULT(UBOOL, I ? I->KeyEvent(Key, Action, Delta) : 0)
	}

	void intUGHTarskInteractionexecTick(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		P_GET(FLOAT, DeltaTime)
		P_FINISH
		if (UGHTarskInteraction* I = TarskSelf(Self, Stack)) I->Tick(DeltaTime);
	}

	void intUGHTarskInteractionexecPostRender(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		P_GET(UObject*, Canvas)
		P_FINISH
		UGHTarskInteraction* I = TarskSelf(Self, Stack);
		if (!I) return;
		// The menus draw over the whole canvas, in the plain style whatever the
		// script's drawing left (style 0 would draw nothing).
		if (UCanvas* C = Cast<UCanvas>(Canvas))
		{
			C->SetClip(static_cast<FLOAT>(C->PixelWidth), static_cast<FLOAT>(C->PixelHeight));
			C->DrawStyle = 1;
		}
		I->PostRender(Canvas);
	}

#define INTERACTION_SYMBOL(Class, Name) {TEXT("int") TEXT(#Class) TEXT("exec") TEXT(#Name), &int##Class##exec##Name}
	FNativeSymbol GInteractionMasterSymbols[] = {INTERACTION_SYMBOL(UInteractionMaster, Travel), {nullptr, nullptr}};
	FNativeSymbol GInteractionSymbols[] = {
		INTERACTION_SYMBOL(UInteraction, Initialize),
		INTERACTION_SYMBOL(UInteraction, ConsoleCommand),
		INTERACTION_SYMBOL(UInteraction, WorldToScreen),
		INTERACTION_SYMBOL(UInteraction, ScreenToWorld),
		{nullptr, nullptr},
	};
	FNativeSymbol GTarskInteractionSymbols[] = {
		INTERACTION_SYMBOL(UGHTarskInteraction, KeyType),
		INTERACTION_SYMBOL(UGHTarskInteraction, KeyEvent),
		INTERACTION_SYMBOL(UGHTarskInteraction, Tick),
		INTERACTION_SYMBOL(UGHTarskInteraction, PostRender),
		{nullptr, nullptr},
	};
#undef INTERACTION_SYMBOL

	const UBOOL GInteractionSymbolsInstalled = appInstallNativeSymbolLookup(&appFindInteractionNativeSymbol);
}

void* appFindInteractionNativeSymbol(const TCHAR* Symbol)
{
	for (FNativeSymbol* Table : {GInteractionMasterSymbols, GInteractionSymbols, GTarskInteractionSymbols})
		if (FNativeHandler* Found = appFindNativeSymbolIn(Table, Symbol)) return Found;
	return nullptr;
}
