/*
 * Serializes the render resources: vertex streams of several layouts and an index buffer. Each
 * class first runs its parent's Serialize and then its own data, so the stored order follows the
 * class hierarchy and must be the same for loading and saving. Most streams go through
 * SerializeElements, which writes a compact count and then the elements field by field.
 */
#include "engine/Render/RenderResources.h"
#include "engine/Render/RawColorStream.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Math/MathSerialization.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(URenderResource)
IMPLEMENT_CLASS(UVertexStreamBase)
IMPLEMENT_CLASS(UVertexStreamVECTOR)
IMPLEMENT_CLASS(UVertexStreamCOLOR)
IMPLEMENT_CLASS(UVertexStreamUV)
IMPLEMENT_CLASS(UVertexBuffer)
IMPLEMENT_CLASS(UVertexStreamPosNormTex)
IMPLEMENT_CLASS(UIndexBuffer)

namespace
{
	// The single & evaluates every call, whereas && would stop installing accessors after the
	// first that returned 0.
	const UBOOL InstalledRenderResources =
		appInstallStaticClassAccessor(TEXT("URenderResource"), &URenderResource::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UVertexStreamBase"), &UVertexStreamBase::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UVertexStreamVECTOR"), &UVertexStreamVECTOR::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UVertexStreamCOLOR"), &UVertexStreamCOLOR::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UVertexStreamUV"), &UVertexStreamUV::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UVertexBuffer"), &UVertexBuffer::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UVertexStreamPosNormTex"), &UVertexStreamPosNormTex::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UIndexBuffer"), &UIndexBuffer::StaticClass);

	// Loads or saves a stream's elements one by one, each element through Element.
	template <typename T, typename TElement>
	void SerializeElements(FArchive& Ar, TArray<T>& Data, INT StoredBytes, TElement Element)
	{
		if (Ar.IsLoading())
		{
			INT Count = 0;
			Ar << AR_INDEX(Count);
			// StoredBytes is the size of one element in the archive, which lets the count be
			// checked before the array is allocated. A rejected count leaves the array empty.
			if (!Ar.CheckLoadCount(Count, StoredBytes))
			{
				Data.Empty();
				return;
			}
			Data.Empty(Count);
			Data.Add(Count);
			for (INT i = 0; i < Count; ++i) Element(Ar, Data(i));
			return;
		}
		INT Count = Data.Num();
		Ar << AR_INDEX(Count);
		for (INT i = 0; i < Data.Num(); ++i) Element(Ar, Data(i));
	}
}

void URenderResource::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	Ar << Revision;
}

void UVertexStreamBase::Serialize(FArchive& Ar)
{
	URenderResource::Serialize(Ar);
	// These fields come before the elements in every stream class below.
	Ar << Stride << Reserved << StreamKind;
}

void UVertexStreamVECTOR::Serialize(FArchive& Ar)
{
	UVertexStreamBase::Serialize(Ar);
	// Three floats of 4 bytes make 12.
	SerializeElements(Ar, Data, 12, [](FArchive& A, FVector& V) { A << V; });
}

void UVertexStreamCOLOR::Serialize(FArchive& Ar)
{
	UVertexStreamBase::Serialize(Ar);
	// Shares its stored form with FRawColorStream.
	appSerializeColorArray(Ar, Data);
}

void UVertexStreamUV::Serialize(FArchive& Ar)
{
	UVertexStreamBase::Serialize(Ar);
	SerializeElements(Ar, Data, 8, [](FArchive& A, FStreamUV& V) { A << V.U << V.V; });
}

void UVertexBuffer::Serialize(FArchive& Ar)
{
	UVertexStreamBase::Serialize(Ar);
	// Position and normal take 24 of the 44 bytes, and the Extra words take the other 20. Changing
	// the fields means changing this number too.
	SerializeElements(Ar, Data, 44, [](FArchive& A, FStreamBufferVertex& V) {
		A << V.Position << V.Normal;
		for (DWORD& W : V.Extra) A << W;
	});
}

void UVertexStreamPosNormTex::Serialize(FArchive& Ar)
{
	UVertexStreamBase::Serialize(Ar);
	// Here 24 bytes of vectors and 16 bytes of UV floats make 40.
	SerializeElements(Ar, Data, 40, [](FArchive& A, FStreamPosNormTex& V) {
		A << V.Position << V.Normal;
		for (FLOAT& F : V.UV) A << F;
	});
}

void UIndexBuffer::Serialize(FArchive& Ar)
{
	URenderResource::Serialize(Ar);
	Ar << Indices;
}
