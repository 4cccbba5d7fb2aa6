/*
 * Wraps a render interface so that a pass can change its state and have it put back afterwards.
 * The wrapper starts as a copy of the inner state, and each setter here updates both its own copy
 * and the inner interface, which keeps the two in step.
 */
#include "engine/Render/RenderInterfaceWrappers.h"

#include "engine/Render/MaterialPassCallback.h"

// InInner must not be null and must outlive the wrapper, because the destructor calls it to pop
// the state pushed here.
FWrappedRenderInterface::FWrappedRenderInterface(FRenderInterface* InInner) : FRenderInterface(*InInner), Inner(InInner)
{
	Inner->PushState();
}

FWrappedRenderInterface::~FWrappedRenderInterface()
{
	Inner->PopState();
}

void FWrappedRenderInterface::SetRenderMode(INT Mode)
{
	FRenderInterface::SetRenderMode(Mode);
	Inner->SetRenderMode(Mode);
}

void FWrappedRenderInterface::SetShadowViewProjection(const FMatrix& M)
{
	FRenderInterface::SetShadowViewProjection(M);
	Inner->SetShadowViewProjection(M);
}

void FWrappedRenderInterface::SetShadowMapProjection(const FMatrix& M)
{
	FRenderInterface::SetShadowMapProjection(M);
	Inner->SetShadowMapProjection(M);
}

void FWrappedRenderInterface::SetShadowTextureProjection(const FMatrix& M)
{
	FRenderInterface::SetShadowTextureProjection(M);
	Inner->SetShadowTextureProjection(M);
}

void FWrappedRenderInterface::SetShadowSettings(const FShadowSettings* Settings)
{
	FRenderInterface::SetShadowSettings(Settings);
	Inner->SetShadowSettings(Settings);
}

void FWrappedRenderInterface::SetDepthPlaneValues(const FLOAT Values[4])
{
	FRenderInterface::SetDepthPlaneValues(Values);
	Inner->SetDepthPlaneValues(Values);
}

void FWrappedRenderInterface::SetPassMode(INT Mode)
{
	FRenderInterface::SetPassMode(Mode);
	Inner->SetPassMode(Mode);
}

void FLightingRenderInterface::RenderBasicMaterialPass(FMaterialPassCallback* Callback, UMaterial* Material)
{
	// Light maps see both sides of every surface.
	if (Callback) Callback->CullMode = 0;
	// The callback keeps the changed cull mode after the pass.
	Inner->RenderBasicMaterialPass(Callback, Material);
}
