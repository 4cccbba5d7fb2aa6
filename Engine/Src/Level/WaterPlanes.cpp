// Water planes and interactive water: their grid streams and primitives.
#include "engine/Level/WaterPlanes.h"

#include "core/Base/Archive.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

#include <algorithm>

// Supplies the vertex grid for water and the two actors that own water primitives. Both actors
// build their primitive on the first GetPrimitive call and return the same one afterwards. The
// interactive actor also throws its primitive away and builds a new one after a load or a property
// change, so a pointer to it must not be kept across those events. The grid stream works apart
// from them: its size is set first, and the vertex count, byte size and copied data all follow
// from that.
IMPLEMENT_CLASS(UEWaterPatch)
IMPLEMENT_CLASS(UEWaterWaveSource)
IMPLEMENT_CLASS(UEVirtualWaterPrimitive)
IMPLEMENT_CLASS(UEWaterPrimitive)
IMPLEMENT_CLASS(AEVirtualWaterPlane)
IMPLEMENT_CLASS(AEInteractiveWaterInfo)

namespace
{
	// The single & matters: && would stop at the first zero result and leave the remaining classes
	// uninstalled.
	const UBOOL GWaterClassesInstalled = appInstallStaticClassAccessor(TEXT("UEWaterPatch"), &UEWaterPatch::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UEWaterWaveSource"), &UEWaterWaveSource::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UEVirtualWaterPrimitive"), &UEVirtualWaterPrimitive::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UEWaterPrimitive"), &UEWaterPrimitive::StaticClass) &
		appInstallStaticClassAccessor(TEXT("AEVirtualWaterPlane"), &AEVirtualWaterPlane::StaticClass) &
		appInstallStaticClassAccessor(TEXT("AEInteractiveWaterInfo"), &AEInteractiveWaterInfo::StaticClass);

// Expands to two initialisers, the member's name and its offset, so a table entry cannot name one
// member and point at another.
#define WATER_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

FWaterGridVertexStream::FWaterGridVertexStream() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream))
{
}

void FWaterGridVertexStream::SetGridSize(INT Width, INT Height)
{
	GridWidth = Width;
	GridHeight = Height;
}

INT FWaterGridVertexStream::VertexCount() const
{
	// A 16-bit grid holds at most 65536 columns and rows; a bad size holds nothing.
	if (GridWidth < 0 || GridHeight < 0 || GridWidth > 0xFFFF || GridHeight > 0xFFFF) return 0;
	// The grid size counts cells, so each side has one vertex more: 2 by 3 cells give 3 * 4 = 12
	// vertices. The product is taken in 64 bits because 65536 * 65536 does not fit in an INT.
	const SQWORD Count = static_cast<SQWORD>(GridWidth + 1) * (GridHeight + 1);
	// Each vertex takes 4 bytes, so this limit keeps the result of GetSize within an INT. A grid
	// of 65535 by 65535 passes the check above but counts as empty here.
	return Count > 0x7FFFFFFF / 4 ? 0 : static_cast<INT>(Count);
}

INT FWaterGridVertexStream::GetSize()
{
	return VertexCount() * 4;
}

// Writes a column and a row for each vertex, row by row. With GridWidth 2 there are 3 columns, so
// index 4 becomes column 1, row 1. Vertex First lands at the start of Dest, not at its offset
// within the whole stream.
void FWaterGridVertexStream::CopyData(void* Dest, INT First, INT Count)
{
	const INT Total = VertexCount();
	if (!Dest || Total == 0) return;
	const INT W = GridWidth + 1;
	First = std::max(First, 0);
	// A negative count becomes zero, and a range that runs past the grid is cut at its last
	// vertex.
	const INT End = std::min(Total, First + std::max(Count, 0));
	_WORD* Out = static_cast<_WORD*>(Dest);
	for (INT Index = First; Index < End; ++Index)
	{
		*Out++ = static_cast<_WORD>(Index % W);
		*Out++ = static_cast<_WORD>(Index / W);
	}
	AdvanceRevision(Revision);
}

void UEVirtualWaterPrimitive::Attach(AEVirtualWaterPlane* InOwner)
{
	Owner = InOwner;
	// The links are taken only as a pair. If either is missing, the primitive keeps the links it
	// already had.
	if (Owner && Owner->LinkA && Owner->LinkB)
	{
		LinkA = Owner->LinkA;
		LinkB = Owner->LinkB;
	}
}

UBOOL UEVirtualWaterPrimitive::LineCheck(FCheckResult& Result, AActor* InOwner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)Result; (void)InOwner; (void)End; (void)Start; (void)Extent; (void)ExtraNodeFlags;
	// Result stays as the caller passed it, whatever the trace.
	return 1;
}

UBOOL UEWaterPrimitive::LineCheck(FCheckResult& Result, AActor* InOwner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)Result; (void)InOwner; (void)End; (void)Start; (void)Extent; (void)ExtraNodeFlags;
	return 1;
}

void AEVirtualWaterPlane::StaticConstructor()
{
	const FNativeMember Members[] = {
		{WATER_MEMBER(LinkA), NMK_Object, 1, UObject::StaticClass()},
		{WATER_MEMBER(LinkB), NMK_Object, 1, UObject::StaticClass()},
		{WATER_MEMBER(Extent), NMK_Float},
		{WATER_MEMBER(Spacing), NMK_Float},
		{WATER_MEMBER(Size), NMK_Vector},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	Extent = 10000.f;
	Spacing = 40.f;
	Size = FVector(10000, 10000, 0);
}

UPrimitive* AEVirtualWaterPlane::GetPrimitive(UBOOL bSimpleCollision)
{
	(void)bSimpleCollision;
	if (!Primitive)
	{
		Primitive = ::ConstructObject<UEVirtualWaterPrimitive>(UEVirtualWaterPrimitive::StaticClass(), this);
		// The links are copied at this moment. Later calls return the existing primitive without
		// attaching again, so they do not pick up links changed since.
		if (Primitive) Primitive->Attach(this);
	}
	return Primitive;
}

void AEVirtualWaterPlane::Destroy()
{
	Items.Empty();
	AInfo::Destroy();
}

void AEInteractiveWaterInfo::StaticConstructor()
{
	const FNativeMember Members[] = {
		{WATER_MEMBER(Steps), NMK_Int},
		{WATER_MEMBER(StepTime), NMK_Float},
		{WATER_MEMBER(Direction), NMK_Vector},
		{WATER_MEMBER(Values), NMK_Float, 5},
		{WATER_MEMBER(SizeX), NMK_Float},
		{WATER_MEMBER(SizeY), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	Steps = 1;
	StepTime = 0.0333f;
	Direction = FVector(1, 0, 0);
	const FLOAT Defaults[5] = {1.f, 100.f, 1.f, 1.f, 50.f};
	// The five defaults must match the array length of 5 registered for Values above.
	std::copy(Defaults, Defaults + 5, Values);
	SizeX = SizeY = AppliedSizeX = AppliedSizeY = 1000.f;
}

void AEInteractiveWaterInfo::RecreatePrimitive()
{
	AppliedSizeX = SizeX;
	AppliedSizeY = SizeY;
	ResetWord = 0;
	if (Primitive)
	{
		UEWaterPrimitive* Old = Primitive;
		// The member is cleared before the delete, so nothing that reaches the actor meanwhile
		// finds the dying primitive.
		Primitive = nullptr;
		delete Old;
	}
	Primitive = ::ConstructObject<UEWaterPrimitive>(UEWaterPrimitive::StaticClass(), this);
	if (Primitive) Primitive->Owner = this;
}

UPrimitive* AEInteractiveWaterInfo::GetPrimitive(UBOOL bSimpleCollision)
{
	(void)bSimpleCollision;
	if (!Primitive)
	{
		// Unlike RecreatePrimitive, this leaves ResetWord and the applied sizes alone.
		Primitive = ::ConstructObject<UEWaterPrimitive>(UEWaterPrimitive::StaticClass(), this);
		if (Primitive) Primitive->Owner = this;
	}
	return Primitive;
}

void AEInteractiveWaterInfo::OnPropertiesChanged()
{
	AInfo::OnPropertiesChanged();
	// Any property change rebuilds the primitive, not just a change of size.
	RecreatePrimitive();
}

void AEInteractiveWaterInfo::PostLoad()
{
	AInfo::PostLoad();
	ClearFlags(1);
	RecreatePrimitive();
}

void AEInteractiveWaterInfo::Serialize(FArchive& Ar)
{
	AInfo::Serialize(Ar);
	// These two references are shown only to archives that neither load nor save, so they take no
	// space in the stored data. Adding them to the load or save path would change its layout.
	if (!Ar.IsLoading() && !Ar.IsSaving()) Ar << WaterObjects << Primitive;
	// Only a load makes the primitive afresh: a save or a reference walk may
	// still hold the current one in its lists, and must not see it deleted.
	else if (Ar.IsLoading())
		RecreatePrimitive();
}

void AEInteractiveWaterInfo::Destroy()
{
	WaterObjects.Empty();
	AInfo::Destroy();
}
