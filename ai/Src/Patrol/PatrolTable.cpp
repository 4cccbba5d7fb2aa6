// The level's patrol table.
#include "ai/Patrol/PatrolRoute.h"

INT FPatrolTable::Find(FName Name) const
{
	for (INT i = 0; i < Paths.Num(); ++i)
		if (Paths(i).Name == Name) return i;
	return -1;
}
