// The records a hit-testing viewport holds while a soft body's collision
// primitive is outlined, so that a click picks that primitive: the body and
// the primitive's index, one kind each for planes, boxes and spheres.
#pragma once

#include "engine/Scene/HitProxies.h"

class UESoftBody;

class HSBPrimitive : public HHitProxy
{
public:
	UESoftBody* Body;
	INT Index;

	const TCHAR* GetName() const override { return Name; }
	// Its own kind's name or HHitProxy, any case.
	UBOOL IsA(const TCHAR* InName) const override;

protected:
	HSBPrimitive(UESoftBody* InBody, INT InIndex, const TCHAR* InName) : Body(InBody), Index(InIndex), Name(InName) {}

private:
	const TCHAR* Name;
};

class HSBPlane : public HSBPrimitive
{
public:
	HSBPlane(UESoftBody* InBody, INT InIndex) : HSBPrimitive(InBody, InIndex, TEXT("HSBPlane")) {}
};

class HSBBox : public HSBPrimitive
{
public:
	HSBBox(UESoftBody* InBody, INT InIndex) : HSBPrimitive(InBody, InIndex, TEXT("HSBBox")) {}
};

class HSBSphere : public HSBPrimitive
{
public:
	HSBSphere(UESoftBody* InBody, INT InIndex) : HSBPrimitive(InBody, InIndex, TEXT("HSBSphere")) {}
};
