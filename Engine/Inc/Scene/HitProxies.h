// Hit proxies: what a viewport that collects hits records for the things it
// draws, so that a click finds the actor (or surface) under it. A record is
// pushed by value onto the viewport's hit stack for the time of its drawing.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class UViewport;
class HHitProxy;

// Visits a proxy; the proxy's Accept hands itself to the first operation.
class FHitProxyVisitor
{
public:
	virtual ~FHitProxyVisitor() = default;
	virtual UBOOL VisitProxy(HHitProxy* Proxy) = 0;
};

class HHitProxy
{
public:
	virtual ~HHitProxy() = default;
	virtual const TCHAR* GetName() const { return TEXT("HHitProxy"); }
	// The name of this kind or of a kind it derives from, any case.
	virtual UBOOL IsA(const TCHAR* Name) const;
	virtual UBOOL Accept(FHitProxyVisitor& Visitor) { return Visitor.VisitProxy(this); }
	virtual AActor* GetActor() const { return nullptr; }
};

class HActor : public HHitProxy
{
public:
	AActor* Actor;

	explicit HActor(AActor* InActor) : Actor(InActor) {}
	const TCHAR* GetName() const override { return TEXT("HActor"); }
	UBOOL IsA(const TCHAR* Name) const override;
	AActor* GetActor() const override { return Actor; }
};

// A BSP section under the cursor; the payload is the section's index.
class HBspSurf : public HHitProxy
{
public:
	INT Section;

	explicit HBspSurf(INT InSection) : Section(InSection) {}
	const TCHAR* GetName() const override { return TEXT("HBspSurf"); }
	UBOOL IsA(const TCHAR* Name) const override;
};

// Pushes a section's record on a hit-testing viewport and pops it when the scope ends, whatever way it ends.
class FBspSurfHitScope
{
public:
	FBspSurfHitScope(UViewport* InViewport, INT Section);
	~FBspSurfHitScope();
	FBspSurfHitScope(const FBspSurfHitScope&) = delete;
	FBspSurfHitScope& operator=(const FBspSurfHitScope&) = delete;

private:
	UViewport* Viewport = nullptr;
};

// Pushes an actor's record on a hit-testing viewport and pops it when the scope ends, whatever way it ends.
class FActorHitScope
{
public:
	FActorHitScope(UViewport* InViewport, AActor* Actor);
	~FActorHitScope();
	FActorHitScope(const FActorHitScope&) = delete;
	FActorHitScope& operator=(const FActorHitScope&) = delete;

private:
	UViewport* Viewport = nullptr;
};
