// Vertex and index data held as package objects: the stream classes load and
// save like any object and carry the stride and kind the device reads.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"
#include "core/Math/Color.h"

class URenderResource : public UObject
{
	DECLARE_BASE_CLASS(URenderResource, UObject, CLASS_Abstract, Engine)

	// Bumped by whoever changes the data.
	INT Revision;

	explicit URenderResource(EInternal X) : UObject(X) {}
	~URenderResource() override { DestroyOnce(); }
	void Serialize(FArchive& Ar) override;
};

// Stream kind codes.
enum EVertexStreamKind
{
	VS_Vector = 1,
	VS_Color = 2,
	VS_UV = 3,
	VS_Buffer = 4,
	VS_PosNormTex = 5,
};

class UVertexStreamBase : public URenderResource
{
	DECLARE_BASE_CLASS(UVertexStreamBase, URenderResource, CLASS_Abstract, Engine)

	INT Stride;
	INT Reserved;
	INT StreamKind;

	explicit UVertexStreamBase(EInternal X) : URenderResource(X) {}
	~UVertexStreamBase() override { DestroyOnce(); }
	// Properties, revision, stride, reserved word and kind (the data follows in each class).
	void Serialize(FArchive& Ar) override;

	virtual void* GetData() { return nullptr; }
	virtual INT GetDataSize() { return 0; }
};

struct FStreamUV
{
	FLOAT U = 0.0f, V = 0.0f;
};
struct FStreamBufferVertex
{
	FVector Position;
	FVector Normal;
	DWORD Extra[5] = {0, 0, 0, 0, 0};
};
struct FStreamPosNormTex
{
	FVector Position;
	FVector Normal;
	FLOAT UV[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(FStreamBufferVertex) == 44 && sizeof(FStreamPosNormTex) == 40, "stream strides");

// Count x stride for a stride read from a file: negative strides count 0, sizes past 32 bits the largest.
inline INT appStreamBytes(INT Count, INT Stride)
{
	const SQWORD Bytes = Stride > 0 ? static_cast<SQWORD>(Count) * Stride : 0;
	return Bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<INT>(Bytes);
}

// One concrete stream class per element type.
#define DECLARE_VERTEX_STREAM(TClass, TElement, TKind) \
	class TClass : public UVertexStreamBase \
	{ \
		DECLARE_BASE_CLASS(TClass, UVertexStreamBase, 0, Engine) \
		TArray<TElement> Data; \
		explicit TClass(EInternal X) : UVertexStreamBase(X) { Stride = static_cast<INT>(sizeof(TElement)); StreamKind = TKind; } \
		~TClass() override { DestroyOnce(); } \
		void Serialize(FArchive& Ar) override; \
		void* GetData() override { return Data.Num() ? &Data(0) : nullptr; } \
		INT GetDataSize() override { return appStreamBytes(Data.Num(), Stride); } \
	};

DECLARE_VERTEX_STREAM(UVertexStreamVECTOR, FVector, VS_Vector)
DECLARE_VERTEX_STREAM(UVertexStreamCOLOR, FColor, VS_Color)
DECLARE_VERTEX_STREAM(UVertexStreamUV, FStreamUV, VS_UV)
DECLARE_VERTEX_STREAM(UVertexBuffer, FStreamBufferVertex, VS_Buffer)
DECLARE_VERTEX_STREAM(UVertexStreamPosNormTex, FStreamPosNormTex, VS_PosNormTex)
#undef DECLARE_VERTEX_STREAM

class UIndexBuffer : public URenderResource
{
	DECLARE_BASE_CLASS(UIndexBuffer, URenderResource, 0, Engine)

	TArray<_WORD> Indices;

	explicit UIndexBuffer(EInternal X) : URenderResource(X) {}
	~UIndexBuffer() override { DestroyOnce(); }
	void Serialize(FArchive& Ar) override;
};
