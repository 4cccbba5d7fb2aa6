// The 16-bit index buffer that meshes own, with its stored form.
#pragma once

#include "engine/Render/DeviceResource.h"
#include "core/Base/DynamicArray.h"

class FArchive;
class UStaticMesh;

struct FRawIndexBuffer : FDeviceIndexBuffer
{
	TArray<_WORD> Indices;
	INT Revision = 0;
	void* ExternalData = nullptr;
	DWORD ExternalSize = 0;

	FRawIndexBuffer();

	INT GetRevision() override { return Revision; }
	void* GetExternalWord() override { return ExternalData; }
	QWORD SetExternalRange(QWORD Range) override;
	// The array's bytes, or the external size while the array is empty.
	INT GetSize() override;
	INT CopyData(void* Dest) override;

	// The whole buffer, taken as one list, becomes one strip; its length minus 2.
	INT Stripify();
	// Rebuilds every section of the mesh as a strip (strip mode -1) or as a
	// re-ordered list; false (nothing changed) when a section would start past
	// the 16-bit first index.
	UBOOL OptimizeSections(UStaticMesh* Mesh);

	// The cache id only in save games, then the indices and the revision.
	friend FArchive& operator<<(FArchive& Ar, FRawIndexBuffer& B);
};
