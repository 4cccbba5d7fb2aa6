// A player of the engine: links a player controller to the engine's command
// chain and to the interactions. The viewport is its only kind in this system.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/DynamicArray.h"

class FEngineController;
class FClientEngine;

// Bits of UPlayer::MouseFlags.
enum
{
	MOUSE_NotCaptured = 0x1,
	MOUSE_CursorShown = 0x2,
};

class UPlayer : public UObject, public FExec
{
	DECLARE_CLASS(UPlayer, UObject, CLASS_Transient | CLASS_Config, Engine)

	// The player controller (an actor of the world) or none before login.
	UObject* Actor = nullptr;
	// The console interaction of the interaction master.
	UObject* Console = nullptr;
	DWORD MouseFlags = 0;
	FLOAT PointerX = 0.0f, PointerY = 0.0f;
	BYTE CursorIndex = 0;
	UObject* InteractionMaster = nullptr;
	TArray<UObject*> LocalInteractions;

	// The controller's engine side, none without a controller or before its class has code.
	FEngineController* GetController() const;
	virtual void Message(const TCHAR* Text, INT Time) { (void)Text; (void)Time; }
	// The engine whose command interface ends the chain; none for a player outside a client.
	virtual FClientEngine* GetClientEngine() const { return nullptr; }

	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	void Destroy() override;
	void Serialize(FArchive& Ar) override;
};
