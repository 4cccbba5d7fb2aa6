// Three of the helpers the AI manager drives every frame (the view-scoring
// manager is the gameplay rules'). Their own work (changed actors, reaction
// actors, barks) lands with their subsystems;
// until then each is the object the manager must find, updated once a frame.
#pragma once

#include "core/Object/UnObject.h"

class UEAISubManager : public UObject
{
	DECLARE_CLASS(UEAISubManager, UObject, 0, Tessera)

public:
	INT Updates = 0;
	virtual void Update(FLOAT DeltaSeconds) { (void)DeltaSeconds; ++Updates; }
};

class UEBarkManager : public UEAISubManager
{
	DECLARE_CLASS(UEBarkManager, UEAISubManager, 0, Tessera)
};

class UEChangedActorManager : public UEAISubManager
{
	DECLARE_CLASS(UEChangedActorManager, UEAISubManager, 0, Tessera)
};

class UESRAManager : public UEAISubManager
{
	DECLARE_CLASS(UESRAManager, UEAISubManager, 0, Tessera)
};
