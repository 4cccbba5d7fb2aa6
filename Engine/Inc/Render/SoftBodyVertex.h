// The 28-byte vertex of the soft bodies and of the rope primitive: position,
// texture coordinates in 16-bit fixed point (2048 to the unit) and three
// directions packed a byte per axis.
#pragma once

#include "core/Math/Vector.h"
#include "engine/Render/ArrayVertexStream.h"
#include "engine/Render/RawIndexBuffer.h"

class AActor;
class FRenderInterface;
class UMaterial;
struct FMatrix;
struct FPrimitiveLightInfo;

struct FSoftBodyVertex
{
	FVector Position;
	SWORD U = 0, V = 0;
	DWORD Tangent = 0, Binormal = 0, Normal = 0;
};
static_assert(sizeof(FSoftBodyVertex) == 28, "a soft-body vertex is 28 bytes");

typedef TArrayVertexStream<FSoftBodyVertex> FSoftBodyVertexStream;

// trunc(c x 127.5 + 128) per axis, X in bits 16-23, Y in 8-15, Z in 0-7. A
// component outside -1..1 is held at the nearest end, one without a value
// packs as the middle.
DWORD appPackSoftBodyAxis(const FVector& Axis);
// trunc(t x 2048), held within the 16-bit range; no value packs as 0.
SWORD appPackSoftBodyCoord(FLOAT T);
// A vertex of position P, normal N and texture coordinates (U, V), the two texture directions left at 0.
FSoftBodyVertex appSoftBodyVertex(const FVector& P, const FVector& N, FLOAT U, FLOAT V);

// Which way a soft body's or a rope's mesh reaches the device.
enum ESoftBodyMeshDraw
{
	SBDRAW_None,     // this view draws no such mesh, or the draw is a hit test
	SBDRAW_Plain,    // without a material of its own
	SBDRAW_Material, // through its material
};
// The view modes (the viewing player's render mode, not the interface's pass
// mode) that draw the meshes: the lit views (5, 9, 37, 38), the thermal view
// (10) and the special mesh pass (42). Without a usable material a soft body
// still draws plainly; a rope (bPlainFallback false) does not.
ESoftBodyMeshDraw appChooseSoftBodyMeshDraw(INT ViewMode, UMaterial* Material, UBOOL bPlainFallback, UBOOL bHitTesting);
// One indexed triangle list of the whole mesh in LocalToWorld, as chosen above for view mode ViewMode:
// in the lit views through the material (the shared depth material standing in for it in the depth
// passes where it asks), in the thermal view through the shared thermal material wrapping it with
// Owner's heat, in the special mesh pass through the interface's override draw with Owner's values.
// The mesh reaches the device in the static meshes' vertex layout, lit by Lights when given.
void appDrawSoftBodyMesh(FRenderInterface* RI, INT ViewMode, const FMatrix& LocalToWorld, FSoftBodyVertexStream& Vertices,
	FRawIndexBuffer& Indices, UMaterial* Material, AActor* Owner, UBOOL bPlainFallback, UBOOL bHitTesting,
	const FPrimitiveLightInfo* Lights = nullptr);
