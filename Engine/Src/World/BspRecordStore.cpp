// Stored forms of the BSP model's records. Fields that older licensee
// versions stored and later dropped are read and discarded; fields they
// lacked take their defaults.
#include "engine/World/BspRecords.h"
#include "engine/Render/DeviceResource.h"

#include "engine/World/Poly.h"
#include "engine/World/WorldHooks.h"

#include "WorldArchive.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Math/MathSerialization.h"

#include <cstring>

namespace
{
	// These are compared with the archive's licensee version, so changing one misreads existing
	// data. A name ending in LAST is the last version that has the old field; one ending in END is
	// the first version without it.
	enum
	{
		VER_SURFACE_VALUE = 33,
		VER_SURFACE_MASK = 40,
		VER_SURFACE_OLD_VALUE_LAST = 40,
		VER_SURFACE_OBJECTS_BLOCK = 66,
		VER_SURFACE_OLD_WORD_END = 68,
		VER_SURFACE_OBJECTS = 71,
		VER_SURFACE_OLD_NAMES_END = 77,
		VER_SURFACE_SCALARS = 86,
		VER_ZONE_INDICES = 87,
		VER_ZONE_MASK88 = 88,
		VER_SURFACE_FULL_MASK = 104,
		VER_SURFACE_SCALAR2 = 112,
		VER_ZONE_MASK114 = 114,
		VER_SURFACE_SCALAR3 = 115,
		VER_ZONE_MASK116 = 116,
		VER_ZONE_MASK118 = 118,
		VER_SURFACE_VALUES = 121,
		VER_STREAM_UNSCALED = 57,
	};

	const FLOAT OLD_TEXCOORD_SCALE = 2048.f;
	const DWORD OLD_SURFACE_MASK_BITS = 0x3F;
}

FArchive& operator<<(FArchive& Ar, FBspNode& Node)
{
	// The order of the fields is the stored format. Back comes before front for the children, the
	// zones and the leaves alike.
	Ar << Node.Plane << Node.ZoneMask << Node.NodeFlags;
	Ar << AR_INDEX(Node.FirstVertex) << AR_INDEX(Node.Surface);
	Ar << AR_INDEX(Node.Back) << AR_INDEX(Node.Front) << AR_INDEX(Node.Coplanar);
	Ar << AR_INDEX(Node.AuxIndex0) << AR_INDEX(Node.AuxIndex1);
	for (DWORD& Value : Node.Values) Ar << Value;
	Ar << Node.BackZone << Node.FrontZone << Node.VertexCount;
	Ar << Node.BackLeaf << Node.FrontLeaf;
	Ar << Node.AuxValue1 << Node.AuxValue0;
	if (Ar.IsLoading())
	{
		// After a load only the bits in NF_StoredMask remain, and the run-time word starts at 0,
		// whatever the archive held.
		Node.NodeFlags &= NF_StoredMask;
		Node.RunTimeWord = 0;
	}
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FBspVertex& Vertex)
{
	return Ar << AR_INDEX(Vertex.Point) << AR_INDEX(Vertex.SharedSide);
}

FArchive& operator<<(FArchive& Ar, FBspSurface& Surface)
{
	const INT V = Ar.LicenseeVer();
	const UBOOL Loading = Ar.IsLoading();
	appSerializeMaterialRef(Ar, Surface.Material);
	Ar << Surface.PolyFlags;
	// Run-time bits are removed only on loading; saving writes the flags as they stand.
	if (Loading) Surface.PolyFlags &= ~static_cast<DWORD>(PF_RunTimeState);
	Ar << AR_INDEX(Surface.Base) << AR_INDEX(Surface.Normal) << AR_INDEX(Surface.TextureU) << AR_INDEX(Surface.TextureV);
	Ar << AR_INDEX(Surface.LightMap) << AR_INDEX(Surface.BrushPolygon);
	appSerializeActorRef(Ar, Surface.Actor);
	Ar << Surface.Plane;
	if (V >= VER_SURFACE_VALUE)
	{
		Ar << Surface.SurfaceValue;
		if (V <= VER_SURFACE_OLD_VALUE_LAST)
		{
			// Versions 33 to 40 carry one more word here. It has to be read, or every later field
			// would start at the wrong place.
			DWORD Dropped = 0;
			Ar << Dropped;
		}
	}
	if (V >= VER_SURFACE_MASK) Ar << Surface.SurfaceMask;
	else if (Loading) Surface.SurfaceMask = 0;
	if (V >= VER_SURFACE_OBJECTS_BLOCK)
	{
		if (V < VER_SURFACE_OLD_WORD_END)
		{
			DWORD Dropped = 0;
			Ar << Dropped;
		}
		if (V < VER_SURFACE_OLD_NAMES_END)
		{
			// Versions 66 to 76 hold four names at this point, which are read only to move past
			// them.
			for (INT i = 0; i < 4; ++i)
			{
				FName Dropped;
				Ar << Dropped;
			}
		}
		// An archive that neither loads nor saves passes over the objects, so the branch that
		// resets them cannot clear pointers still in use.
		if (Loading || Ar.IsSaving())
		{
			if (V >= VER_SURFACE_OBJECTS)
				for (UObject*& Object : Surface.SurfaceObjects) Ar << Object;
			else
				for (UObject*& Object : Surface.SurfaceObjects) Object = nullptr;
		}
	}
	else if (Loading)
	{
		for (UObject*& Object : Surface.SurfaceObjects) Object = nullptr;
	}
	if (V >= VER_SURFACE_SCALARS) Ar << Surface.SurfaceScalar0 << Surface.SurfaceScalar1;
	else if (Loading)
	{
		Surface.SurfaceScalar0 = 0.9f;
		Surface.SurfaceScalar1 = 1000.f;
	}
	// Versions 40 to 103 have read a mask above, of which only the low six bits count: 0x1C5
	// becomes 0x05. Before version 40 the mask is already 0.
	if (V < VER_SURFACE_FULL_MASK && Loading) Surface.SurfaceMask &= OLD_SURFACE_MASK_BITS;
	if (V >= VER_SURFACE_SCALAR2) Ar << Surface.SurfaceScalar2;
	else if (Loading) Surface.SurfaceScalar2 = 1.f;
	if (V >= VER_SURFACE_SCALAR3) Ar << Surface.SurfaceScalar3;
	else if (Loading) Surface.SurfaceScalar3 = 1.f;
	if (V >= VER_SURFACE_VALUES)
		for (DWORD& Value : Surface.SurfaceValues) Ar << Value;
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FZoneProperties& Zone)
{
	const INT V = Ar.LicenseeVer();
	appSerializeActorRef(Ar, Zone.ZoneActor);
	Ar << Zone.Connectivity << Zone.Visibility << Zone.ZoneValue;
	// A field newer than the archive is not assigned in this function, so after loading old data
	// it still has the value it had before the call.
	if (V >= VER_ZONE_INDICES) Ar << Zone.ZoneIndices;
	if (V >= VER_ZONE_MASK88) Ar << Zone.ActorZoneMask;
	if (V >= VER_ZONE_MASK114) Ar << Zone.ActivationMask;
	if (V >= VER_ZONE_MASK116) Ar << Zone.ZoneMaskD;
	if (V >= VER_ZONE_MASK118) Ar << Zone.ZoneMaskE;
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FBspLeaf& Leaf)
{
	return Ar << AR_INDEX(Leaf.Zone) << AR_INDEX(Leaf.LeafIndex1) << AR_INDEX(Leaf.LeafIndex2) << Leaf.LeafBits;
}

FArchive& operator<<(FArchive& Ar, FBspLightMap& LightMap)
{
	Ar << LightMap.Values[0] << LightMap.Values[1];
	// No element counts are stored for these arrays, so a change to the length of one also changes
	// the format.
	for (FBspLightMapFrame& Frame : LightMap.Frames)
	{
		Ar << Frame.Value;
		for (FVector& V : Frame.Vectors) Ar << V;
	}
	Ar << LightMap.Bytes[0] << LightMap.Bytes[1];
	for (FVector& V : LightMap.Vectors) Ar << V;
	for (INT& Index : LightMap.Indices) Ar << AR_INDEX(Index);
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FBspLightBitmap& Bitmap)
{
	appSerializeActorRef(Ar, Bitmap.Light);
	Ar << Bitmap.Bits;
	return Ar << Bitmap.Values[0] << Bitmap.Values[1] << Bitmap.Values[2];
}

FBspVertexStream::FBspVertexStream()
{
	// The id is taken at construction and is not part of the stored form, so loading a stream
	// leaves it as it is.
	CacheId = appNextEngineCacheId(CACHE_TYPE);
}

void FBspVertexStream::GetStreamData(void* Destination) const
{
	// Destination needs room for Vertices.Num() * STRIDE bytes; with no vertices nothing is
	// written.
	BYTE* Out = static_cast<BYTE*>(Destination);
	for (INT i = 0; i < Vertices.Num(); ++i)
	{
		const FBspStreamVertex& V = Vertices(i);
		// Collecting the floats first packs the output tightly, whatever the layout of
		// FBspStreamVertex. STRIDE must not exceed the size of this array, or the copy would read
		// past its end.
		const FLOAT Floats[7] = {V.Position.X, V.Position.Y, V.Position.Z, V.TexCoords[0], V.TexCoords[1], V.TexCoords[2], V.TexCoords[3]};
		std::memcpy(Out + i * STRIDE, Floats, STRIDE);
	}
}

FArchive& operator<<(FArchive& Ar, FBspVertexStream& Stream)
{
	// Before version 57 the texture coordinates were stored divided by 2048, so a loaded 0.5
	// becomes 1024. Saving never scales, whatever the version.
	const UBOOL Scale = Ar.IsLoading() && Ar.LicenseeVer() < VER_STREAM_UNSCALED;
	SerializeRecordArray(Ar, Stream.Vertices, FBspVertexStream::STRIDE, [Scale](FArchive& A, FBspStreamVertex& V)
	{
		A << V.Position;
		for (FLOAT& T : V.TexCoords)
		{
			A << T;
			if (Scale) T *= OLD_TEXCOORD_SCALE;
		}
	});
	return Ar << Stream.Value;
}

FArchive& operator<<(FArchive& Ar, FModelIndexBuffer& Buffer)
{
	return Ar << Buffer.Indices << Buffer.Revision;
}
