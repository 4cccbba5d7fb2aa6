// The one engine object that owns the launcher's window framework: it
// registers the window classes and messages before the first window opens,
// deletes the windows that asked to go on its tick, and puts the framework's
// lists away at exit. Its focus notices let the game's gamma follow the
// user leaving and coming back to the program's windows.
#pragma once

#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObject.h"

class UWindowManager : public USubsystem
{
	DECLARE_CLASS(UWindowManager, USubsystem, CLASS_Transient, Window)

	// What the program entry runs once the object exists: classes, messages, focus notices.
	void Init();
	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	// Deletes every window waiting to be deleted.
	void Tick(FLOAT DeltaTime);
};

extern UWindowManager* GWindowManager;

// Makes the manager in the transient package, keeps it from collection and stores it in GWindowManager.
void InitWindowing();
