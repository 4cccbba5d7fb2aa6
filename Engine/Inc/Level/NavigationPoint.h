// Navigation points: the nodes that reach specifications link.
#pragma once

#include "engine/Level/Actor.h"

class ANavigationPoint : public AActor
{
	DECLARE_CLASS(ANavigationPoint, AActor, 0, Engine)

	TArray<INT> PathList;

	// Path building (bodies with the path builder).
	virtual void ClearPaths() {}
	virtual void FindPathBase() {}
	virtual void PrunePaths() {}
	virtual void AddForcedSpecs() {}
	virtual UBOOL ReviewPath(APawn* Scout) { (void)Scout; return 1; }
	virtual UBOOL IsPathRelevant(APawn* Scout) { (void)Scout; return 1; }
};

class APathNode : public ANavigationPoint
{
	DECLARE_CLASS(APathNode, ANavigationPoint, 0, Engine)
};

class APlayerStart : public ANavigationPoint
{
	DECLARE_CLASS(APlayerStart, ANavigationPoint, 0, Engine)

	void OnDestroyActor() override;
	void AddForcedSpecs() override;
};
