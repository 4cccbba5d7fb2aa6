// An actor of any class standing at a point of a test level, listed in its actors.
#pragma once

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "../World/WorldTestSupport.h"

namespace roomtest
{
	template <class T> T* PlaceActor(ULevel* Level, ALevelInfo* Info, const FVector& Location)
	{
		T* A = worldtest::NewObject<T>();
		A->Level = Level;
		A->LevelInfo = Info;
		A->Location = Location;
		Level->Actors.AddItem(A);
		return A;
	}
}
