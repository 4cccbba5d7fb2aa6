/*
 * Answers type names for hit records and keeps a record on the viewport's hit stack for the life
 * of a scope object. Scopes nest, the last one built popping first, and the viewport must outlive
 * them.
 */
#include "engine/Scene/HitProxies.h"

#include "engine/Client/UnViewport.h"
#include "core/Base/CharFunctions.h"

// Pushed by value: the record table, then the actor in the last word.
static_assert(sizeof(HActor) == 16, "an actor hit record is 16 bytes");

UBOOL HHitProxy::IsA(const TCHAR* Name) const
{
	return Name && appStricmp(Name, TEXT("HHitProxy")) == 0;
}

UBOOL HActor::IsA(const TCHAR* Name) const
{
	// The base class name matches as well, in either letter case; a null name matches nothing.
	return Name && (appStricmp(Name, TEXT("HActor")) == 0 || HHitProxy::IsA(Name));
}

static_assert(sizeof(HBspSurf) == 16, "a section hit record is 16 bytes");

UBOOL HBspSurf::IsA(const TCHAR* Name) const
{
	return Name && (appStricmp(Name, TEXT("HBspSurf")) == 0 || HHitProxy::IsA(Name));
}

FBspSurfHitScope::FBspSurfHitScope(UViewport* InViewport, INT Section)
{
	if (!InViewport || !InViewport->HitTesting) return;
	const HBspSurf Record(Section);
	InViewport->PushHit(reinterpret_cast<const BYTE*>(&Record), static_cast<INT>(sizeof(Record)));
	// Set only after the push, so the destructor still pops if HitTesting changes meanwhile.
	Viewport = InViewport;
}

FBspSurfHitScope::~FBspSurfHitScope()
{
	if (Viewport) Viewport->PopHit(0);
}

FActorHitScope::FActorHitScope(UViewport* InViewport, AActor* Actor)
{
	if (!InViewport || !InViewport->HitTesting) return;
	const HActor Record(Actor);
	InViewport->PushHit(reinterpret_cast<const BYTE*>(&Record), static_cast<INT>(sizeof(Record)));
	Viewport = InViewport;
}

FActorHitScope::~FActorHitScope()
{
	if (Viewport) Viewport->PopHit(0);
}
