/*
 * Issues the stored draw call; a null interface is ignored.
 */
#include "engine/Render/MaterialPassCallback.h"

#include "engine/Render/RenderInterface.h"

void FDrawPrimitiveCallback::Draw(FRenderInterface* RI)
{
	if (RI) RI->DrawPrimitive(PrimitiveType, FirstVertex, PrimitiveCount);
}
