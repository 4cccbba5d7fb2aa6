// The ocean actor's grid primitive and the actor operations that keep it.
#include "engine/Level/OceanGridPrimitive.h"

#include "engine/Level/OceanInfo.h"
#include "core/Base/Archive.h"
#include "core/Package/StaticClassRegistry.h"


IMPLEMENT_CLASS(UEOceanPrimitive)

namespace
{
	// Runs during static initialisation and makes the class accessor available under its name.
	const UBOOL GOceanPrimitiveInstalled = appInstallStaticClassAccessor(TEXT("UEOceanPrimitive"), &UEOceanPrimitive::StaticClass);
	// Single-precision 1/15 and 1/30.
	constexpr FLOAT Fifteenth = 0.06666667f;
	constexpr FLOAT Thirtieth = 0.033333335f;
}

// Fills a flat grid centred on the origin: 31 by 31 vertices, then six indices for each of the 30
// by 30 quads. Without an owner the sizes and tiling are zero and the vertices collapse to one
// point, but the counts stay the same.
void UEOceanPrimitive::Build(AEOceanInfo* InOwner)
{
	Owner = InOwner;
	Vertices.Vertices.Empty(OCEANGRID_Vertices);
	Indices.Indices.Empty(OCEANGRID_Indices);
	const FLOAT HalfX = Owner ? Owner->SizeX * 0.5f : 0.f, HalfY = Owner ? Owner->SizeY * 0.5f : 0.f;
	const FLOAT TileU = Owner ? Owner->TileU : 0.f, TileV = Owner ? Owner->TileV : 0.f;
	for (INT I = 0; I <= OCEANGRID_Quads; ++I)
		for (INT J = 0; J <= OCEANGRID_Quads; ++J)
		{
			FOceanGridVertex V;
			// Column 0 lies at -HalfX, column 15 at about 0 and column 30 at about +HalfX.
			V.X = (static_cast<FLOAT>(J) * Fifteenth - 1.f) * HalfX;
			V.Y = (static_cast<FLOAT>(I) * Fifteenth - 1.f) * HalfY;
			// The first texture set repeats by the owner's tiling; the second spans the whole grid
			// once, from 0 to about 1.
			V.U = static_cast<FLOAT>(J) * Thirtieth * TileU;
			V.V = static_cast<FLOAT>(I) * Thirtieth * TileV;
			V.U2 = static_cast<FLOAT>(J) * Thirtieth;
			V.V2 = static_cast<FLOAT>(I) * Thirtieth;
			Vertices.Vertices.AddItem(V);
		}
	Vertices.AdvanceRevision(Vertices.Revision);
	for (INT R = 0; R < OCEANGRID_Quads; ++R)
		for (INT C = 0; C < OCEANGRID_Quads; ++C)
		{
			const INT A = (OCEANGRID_Quads + 1) * R + C;
			// A row holds 31 vertices, so A + 31 is the vertex in the next row. Quad 0 gives
			// triangles 0, 31, 1 and 1, 31, 32. The highest index is 960, well within 16 bits.
			for (INT Index : {A, A + 31, A + 1, A + 1, A + 31, A + 32}) Indices.Indices.AddItem(static_cast<_WORD>(Index));
		}
	Indices.AdvanceRevision(Indices.Revision);
}

UBOOL UEOceanPrimitive::LineCheck(FCheckResult& Result, AActor* InOwner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)Result; (void)InOwner; (void)End; (void)Start; (void)Extent; (void)ExtraNodeFlags;
	return 0;
}

void UEOceanPrimitive::Destroy()
{
	Vertices.Vertices.Empty();
	Indices.Indices.Empty();
	UPrimitive::Destroy();
}

// Replaces the grid object, so a pointer obtained from GetPrimitive is good only until the next
// rebuild. The member is cleared before the delete so that it never names a dying object.
void AEOceanInfo::RebuildPrimitive()
{
	if (Primitive)
	{
		UEOceanPrimitive* Old = Primitive;
		Primitive = nullptr;
		delete Old;
	}
	Primitive = ::ConstructObject<UEOceanPrimitive>(UEOceanPrimitive::StaticClass(), this);
	if (Primitive) Primitive->Build(this);
}

UPrimitive* AEOceanInfo::GetPrimitive(UBOOL bSimpleCollision)
{
	(void)bSimpleCollision;
	if (!Primitive) RebuildPrimitive();
	return Primitive;
}

void AEOceanInfo::OnPropertiesChanged()
{
	AInfo::OnPropertiesChanged();
	// Size and tiling are baked into the vertices, so an edit shows only after a rebuild.
	RebuildPrimitive();
}

UBOOL AEOceanInfo::Tick(FLOAT DeltaSeconds, INT TickType)
{
	OceanTime += DeltaSeconds;
	return AInfo::Tick(DeltaSeconds, TickType);
}

void AEOceanInfo::PostLoad()
{
	AInfo::PostLoad();
	ClearFlags(1);
}

void AEOceanInfo::Serialize(FArchive& Ar)
{
	AInfo::Serialize(Ar);
	// Loading and saving skip the grid, since GetPrimitive can build it again from the actor's
	// properties; other archives still see the reference.
	if (!Ar.IsLoading() && !Ar.IsSaving()) Ar << Primitive;
}
