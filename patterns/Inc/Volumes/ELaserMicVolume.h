// AELaserMicVolume: the volume that level designers place around the scenes
// a player may record with the laser microphone. It adds two fields for the
// script, which does all its work; natively it only exists.
#pragma once

#include "game/Volumes/EVolume.h"

class AELaserMicVolume : public AEVolume
{
	DECLARE_CLASS(AELaserMicVolume, AEVolume, 0, Tessera)
	void StaticConstructor();

	INT ScriptWord = 0;
	// References only: the volume never destroys what they name.
	TArray<UObject*> ScriptReferences;
};
