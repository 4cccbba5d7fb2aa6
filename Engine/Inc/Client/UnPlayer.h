// A player of the engine: links a player controller to the engine's command
// chain. The viewport is its only kind in this system.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"

class UPlayer : public UObject, public FExec
{
	DECLARE_CLASS(UPlayer, UObject, CLASS_Transient, Engine)

	// The player controller (an actor of the world) or none.
	UObject* Actor = nullptr;

	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override { (void)Cmd; (void)Ar; return 0; }
	void Serialize(FArchive& Ar) override;
};
