// The AI manager's reach into the level's view-scoring manager, whose class
// lives with the game rules above the AI: the manager's natives register
// viewers and targets with it, and the manager's tick runs its frame.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class ALevelInfo;
class UObject;

struct FViewScoringLink
{
	// Appends a viewer with an empty list of visible targets.
	void (*AddViewer)(UObject* Manager, AActor* Viewer) = nullptr;
	// Starts the viewers' round again from the first, then appends as AddViewer.
	void (*ResetViewers)(UObject* Manager, AActor* Viewer) = nullptr;
	void (*AddTarget)(UObject* Manager, AActor* Target) = nullptr;
	void (*RemoveTarget)(UObject* Manager, AActor* Target) = nullptr;
	// One frame of the manager's work.
	void (*Update)(UObject* Manager) = nullptr;
	// The manager the level information holds; none for a level without one.
	UObject* (*ManagerOfLevel)(ALevelInfo* Info) = nullptr;
};

// Installed once by the game rules; a second install replaces the first, none
// takes it back. Without one the AI manager asks nothing of the manager.
void appInstallViewScoringLink(const FViewScoringLink* Link);
const FViewScoringLink* appViewScoringLink();
