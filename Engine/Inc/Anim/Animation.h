// The plain animation data class: an object of its own kind with nothing
// beyond the object, kept so that packages naming it load.
#pragma once

#include "core/Object/UnClass.h"

class UAnimation : public UObject
{
	DECLARE_BASE_CLASS(UAnimation, UObject, 0, Engine)
	explicit UAnimation(EInternal X) : UObject(X) {}
	~UAnimation() override { DestroyOnce(); }
	// Its data in a package is empty: not even the object's own part is stored.
	void Serialize(FArchive& Ar) override { (void)Ar; }
};
