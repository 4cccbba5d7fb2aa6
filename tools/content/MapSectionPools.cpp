/*
 * Rebuilds the model's stored geometry from nothing, one surface at a time: the corners of its
 * nodes go into one pool, their triangles into one list, and the list becomes a strip. The surface
 * then keeps the indices of its pool and buffer in SurfaceValues.
 */
#include "MapSectionPools.h"

#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Level/Level.h"
#include "engine/Render/RawIndexBuffer.h"
#include "engine/World/Model.h"

bool appBuildMapSectionPools(ULevel* Level, FString& Error)
{
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model)
	{
		Error = TEXT("the level has no model to build section pools for");
		return false;
	}
	Model->VertexStreams.Empty();
	Model->IndexBuffers.Empty();
	for (INT s = 0; s < Model->Surfaces.Num(); ++s)
	{
		FBspSurface& Surface = Model->Surfaces(s);
		// Old indices would point into the emptied arrays. A surface skipped further down keeps
		// these values and so names no pool.
		for (DWORD& V : Surface.SurfaceValues) V = 0xFFFFFFFFu;
		Surface.SurfaceValues[5] = 0;
		FLightMapRecord Record;
		if (!FBspSectionDrawer::StoredRecord(*Model, s, Surface.LightMap, Record)) continue;
		FBspVertexStream Pool;
		FRawIndexBuffer Triangles;
		for (const FBspNode& Node : Model->Nodes)
		{
			if (Node.Surface != s || Node.VertexCount < 3) continue;
			// Corners of earlier nodes are already in the pool, so this node's fan starts at
			// First. A four-cornered node gives 0, 1, 2 and 0, 2, 3, each plus First.
			const INT First = Pool.Vertices.Num();
			for (INT k = 0; k < Node.VertexCount; ++k)
				Pool.Vertices.AddItem(FBspSectionDrawer::SectionVertex(*Model, s, Model->NodePoint(Node, k), &Record.Frame, Record.StoredWidth,
					Record.StoredHeight));
			// The polygon's fan as a list; the strip is made from the whole list at the end.
			for (INT k = 2; k < Node.VertexCount; ++k)
				for (INT Corner : {0, k - 1, k}) Triangles.Indices.AddItem(static_cast<_WORD>(First + Corner));
		}
		if (Pool.Vertices.Num() == 0) continue;
		// Indices cast to 16 bits above may have wrapped by now, but the list is dropped here
		// before it is stored.
		if (Pool.Vertices.Num() > 0xFFFF)
		{
			Error = TEXT("a surface has more corners than 16-bit indices reach");
			return false;
		}
		const INT Primitives = Triangles.Stripify();
		if (Primitives <= 0) continue;
		FModelIndexBuffer Buffer;
		Buffer.Indices = Triangles.Indices;
		Buffer.Revision = 1;
		Surface.SurfaceValues[0] = static_cast<DWORD>(Model->VertexStreams.AddItem(Pool));
		Surface.SurfaceValues[1] = static_cast<DWORD>(Model->IndexBuffers.AddItem(Buffer));
		Surface.SurfaceValues[2] = 0;
		Surface.SurfaceValues[3] = static_cast<DWORD>(Primitives);
		Surface.SurfaceValues[4] = 0;
		Surface.SurfaceValues[5] = static_cast<DWORD>(Pool.Vertices.Num() - 1);
	}
	return true;
}
