// Sprite emitters: the bounds grown by the particle size, the light colour of
// the draw, the quads of the live particles by facing mode, spin and tile, and
// the draw itself in runs that 16-bit indices can address.
#include "engine/Render/Particles/SpriteEmitter.h"
#include "engine/Render/Particles/EmitterActor.h"

#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Render/Material.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns live particles into camera-facing or directed quads and draws them. Render sets up the
// light, transform and material, then fills a vertex array through ForEachQuad, which works out
// axes, spin and tile for either vertex layout. DrawRuns cuts that array into pieces that 16-bit
// indices can address. The corner order set in ForEachQuad is shared by the texture coordinates
// and the index pattern, so these must change together. The helpers for choosing a draw, setting
// the transform and packing coordinates are free functions, and the spark emitter uses some of
// them too.
IMPLEMENT_CLASS(USpriteEmitter)

namespace
{
	const UBOOL GSpriteEmitterInstalled = appInstallStaticClassAccessor(TEXT("USpriteEmitter"), &USpriteEmitter::StaticClass);

	// Pass modes in which sprites draw, and view modes with their own rule.
	constexpr INT ViewModeThermal = 10;
	// The thermal view's blended pass, which shows the owner's heat intensity.
	constexpr INT PassModeBlendedHeat = 5;
	constexpr INT ViewModeOverdraw = 39;
	constexpr INT ViewModeHidden = 42;

	// Maps -1 to 0, 0 to 128 and 1 to 255; the clamp catches vectors slightly longer than one.
	BYTE PackComponent(FLOAT C)
	{
		const INT B = appTruncToInt(C * 127.5 + 128.0);
		return static_cast<BYTE>(std::clamp(B, 0, 255));
	}


	INT SpinAngle(const FParticleState& P)
	{
		// Negative rates run the angle as if positive and then mirror it. From 0 at -100 a second,
		// two seconds give 65535 - 200 = 65335. The mask keeps the angle within one turn.
		if (P.SpinRate.X < 0.f) return 65535 - (appRoundToInt(P.StartSpin.X - P.SpinRate.X * P.Time) & 0xffff);
		return appRoundToInt(P.StartSpin.X + P.SpinRate.X * P.Time) & 0xffff;
	}

#define SPRITE_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

// Saturates instead of wrapping. At 2048 units to a texture, the range reaches 16 repeats either
// way.
SWORD appParticleTextureUnits(FLOAT Value) { return static_cast<SWORD>(std::clamp(appTruncToInt(Value), -32768, 32767)); }

// Turns V about Axis, which must have unit length or the result is stretched. Angle is in units of
// 65536 to a turn.
FVector appParticleRotateAbout(const FVector& V, const FVector& Axis, INT Angle)
{
	const FLOAT S = GMath.SinTab(Angle), C = GMath.CosTab(Angle);
	return V * C + (Axis ^ V) * S + Axis * ((Axis | V) * (1.f - C));
}

DWORD appPackSpriteNormal(const FVector& V)
{
	return (static_cast<DWORD>(PackComponent(V.X)) << 16) | (static_cast<DWORD>(PackComponent(V.Y)) << 8) | PackComponent(V.Z);
}

template <class TVertex> void TSpriteVertexStream<TVertex>::CopyData(void* Dest, INT First, INT Num)
{
	// The upper test subtracts instead of adding First and Num, so large values cannot overflow
	// past it.
	if (!Data || First < 0 || Num <= 0 || Num > Count - First) return;
	std::memcpy(Dest, Data + First, static_cast<size_t>(Num) * sizeof(TVertex));
}
// The template body lives in this file, so the two layouts are instantiated here for users
// elsewhere.
template struct TSpriteVertexStream<FSpriteVertex>;
template struct TSpriteVertexStream<FSpriteTangentVertex>;

// Writes two triangles per quad and returns the size in bytes. Quad 1 gets 4, 5, 6 and 6, 5, 7.
// The count is bounded so that the 16-bit indices do not wrap.
INT FSpriteIndexBuffer::CopyData(void* Dest)
{
	const INT Count = std::clamp(Quads, 0, static_cast<INT>(USpriteEmitter::MAX_PARTICLES_PER_DRAW));
	_WORD* Out = static_cast<_WORD*>(Dest);
	for (INT i = 0; i < Count; ++i)
	{
		const _WORD Base = static_cast<_WORD>(4 * i);
		const _WORD Pattern[6] = {Base, static_cast<_WORD>(Base + 1), static_cast<_WORD>(Base + 2), static_cast<_WORD>(Base + 2),
			static_cast<_WORD>(Base + 1), static_cast<_WORD>(Base + 3)};
		std::memcpy(Out + 6 * i, Pattern, sizeof(Pattern));
	}
	return Count * 6 * static_cast<INT>(sizeof(_WORD));
}

void FSpriteDrawCall::Draw(FRenderInterface* RI)
{
	if (!RI || ParticleCount <= 0) return;
	// Three particles make 6 triangles over vertices 0 to 11; the last argument is the highest
	// index used, not a count.
	RI->DrawIndexedPrimitive(PT_TriangleList, FirstIndex, 2 * ParticleCount, 0, 4 * ParticleCount - 1);
}

void USpriteEmitter::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SPRITE_MEMBER(FacingMode), NMK_Byte},
		{SPRITE_MEMBER(ProjectionNormal), NMK_Vector},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	ProjectionNormal = FVector(0, 0, 1);
}

void USpriteEmitter::Initialize(INT PoolSize)
{
	UParticleEmitter::Initialize(PoolSize);
	// The quads use this unit copy, so a change to the configured normal takes effect with the
	// next Initialize.
	ActiveProjectionNormal = ProjectionNormal.SafeNormal();
	// Mode 0 draws with the X size in both directions, so the other axes are made to agree.
	if (FacingMode == 0) bUniformSize = 1;
}

void USpriteEmitter::OnPropertyChanged(UObject* Property)
{
	UParticleEmitter::OnPropertyChanged(Property);
	CleanUp();
	Initialize(MaxParticles);
}

INT USpriteEmitter::UpdateParticles(FLOAT DeltaTime)
{
	const INT Live = UParticleEmitter::UpdateParticles(DeltaTime);
	// The box holds particle centres, so it is grown by the largest size the curve allows: a size
	// of 10 at scale 1.5 adds 15 on each side.
	FLOAT Largest = StartSizeRange.X.Max;
	if (!bUniformSize) Largest = std::max({StartSizeRange.X.Min, StartSizeRange.X.Max, StartSizeRange.Y.Min, StartSizeRange.Y.Max});
	const FLOAT Grow = MaxSizeScale * Largest;
	const FVector G(Grow, Grow, Grow);
	Bounds.Min -= G;
	Bounds.Max += G;
	Bounds.IsValid = 1;
	return Live;
}

UBOOL USpriteEmitter::RendersSpecial() { return Material && Material->RenderFlag6(); }

// Checks the flag slot by slot, because ActiveParticles also counts dead slots below the
// high-water mark.
INT USpriteEmitter::CountLive() const
{
	INT Live = 0;
	const INT Slots = std::min(ActiveParticles, Particles.Num());
	for (INT i = 0; i < Slots; ++i)
		if (Particles(i).ParticleFlags & PARTICLE_Alive) ++Live;
	return Live;
}

// Sums ambient light and up to six lights that reach the owner. The result is read when
// UpdateParticles colours the particles, so it shows from the next update on.
void USpriteEmitter::ComputeLightColor(const FColor& Ambient, const std::vector<FSceneLight*>* Lights)
{
	FLOAT C[3] = {Ambient.R / 255.f, Ambient.G / 255.f, Ambient.B / 255.f};
	if (bUseLighting && Lights && Owner)
	{
		INT Taken = 0;
		for (const FSceneLight* L : *Lights)
		{
			// A null entry ends the list; it is not skipped.
			if (!L || Taken >= 6) break;
			const FLOAT D = (L->Location - Owner->Location).Size();
			if (!(D <= L->Radius) || !(L->Radius > 0.f)) continue;
			++Taken;
			// The records' attenuation: no constant or quadratic term, a linear one of 4 / radius.
			const FLOAT Denominator = D * (4.f / L->Radius) * LightFalloffScale;
			// Distance or falloff scale may be zero, and the division below cannot take that.
			if (!(Denominator > 0.f)) continue;
			// For a radius of 100 and falloff scale 1, a light 50 away has the denominator 2 and
			// adds half its colour; at the rim it adds a quarter.
			const FLOAT K = 1.f / Denominator;
			C[0] += L->Colour.X * K;
			C[1] += L->Colour.Y * K;
			C[2] += L->Colour.Z * K;
		}
	}
	for (FLOAT& V : C) V = std::clamp(V, 0.f, 1.f);
	LightColor = FColor(static_cast<BYTE>(appTruncToInt(255.f * C[0])), static_cast<BYTE>(appTruncToInt(255.f * C[1])),
		static_cast<BYTE>(appTruncToInt(255.f * C[2])), 255);
}

// Calls Emit once per living particle with its four corners, axes and texture rectangle. Without a
// scene node it falls back on fixed axes.
template <class Fn> void USpriteEmitter::ForEachQuad(const FSceneNode* Node, const FParticleTileInfo* Tiles, Fn&& Emit)
{
	FVector Centre(0, 0, 0), Up(0, 0, 1), Right(0, 1, 0), Camera(0, 0, 0);
	if (Node)
	{
		// Finds the camera's axes by projecting screen points back into the world and subtracting
		// the centre. Screen Y runs downward, hence the negative value for up.
		Centre = Node->Deproject(FPlane(0.f, 0.f, 0.f, 1.f));
		Up = Node->Deproject(FPlane(0.f, -1000.f, 0.f, 1.f)) - Centre;
		Right = Node->Deproject(FPlane(1000.f, 0.f, 0.f, 1.f)) - Centre;
		Camera = Node->ViewOrigin;
	}
	FVector Forward = Right ^ Up;
	FVector Normal = ActiveProjectionNormal;
	// Owner-relative particles are stored in the owner's space, so the view is brought there. The
	// camera is a point and needs the frame's origin, while the axes are only turned.
	if (CoordinateMode == PCOORD_OwnerRelative && Owner)
	{
		FCoords Frame = GMath.IdentityCoords / Owner->Rotation;
		Frame.Origin = Owner->Location;
		Camera = Camera.TransformPointBy(Frame);
		Up = Up.TransformVectorBy(Frame);
		Right = Right.TransformVectorBy(Frame);
		Forward = Forward.TransformVectorBy(Frame);
	}
	if (RotationSource == 1 && Owner) Normal = Normal.TransformVectorBy(GMath.IdentityCoords * Owner->Rotation);
	Up.Normalize();
	Right.Normalize();
	Forward.Normalize();

	const UBOOL UseTiles = Tiles && Tiles->TilesU != 0.f && Tiles->TilesV != 0.f;
	const FLOAT TileU = UseTiles ? 1.f / Tiles->TilesU : 1.f, TileV = UseTiles ? 1.f / Tiles->TilesV : 1.f;
	const INT Slots = std::min(ActiveParticles, Particles.Num());
	for (INT i = 0; i < Slots; ++i)
	{
		FParticleState& P = Particles(i);
		if (!(P.ParticleFlags & PARTICLE_Alive)) continue;
		FVector SpinAxis = Forward, D(0, 0, 0), S(0, 0, 0), U(0, 0, 0), R(0, 0, 0);
		// Mode 4 faces a fixed normal, while 1, 2, 3, 5 and 6 take the direction of the last move.
		// Mode 0 needs neither and uses the camera's axes.
		switch (FacingMode)
		{
		case 4: D = Normal; break;
		case 1: case 2: case 3: case 5: case 6:
			D = P.Location - P.PreviousLocation;
			D.Normalize();
			break;
		default: break;
		}
		if (FacingMode == 5 || FacingMode == 6) S = D ^ Normal;
		else if (FacingMode == 1 || FacingMode == 2)
		{
			// Square to both the movement and the line of sight, which turns a stretched sprite's
			// flat side to the camera.
			S = D ^ (P.Location - Camera);
			S.Normalize();
		}
		switch (FacingMode)
		{
		case 0: U = Up * P.Size.X; R = Right * P.Size.X; break;
		case 1: case 5: U = D * P.Size.Y; R = S * P.Size.X; break;
		case 2: case 6: U = S * P.Size.Y; R = D * P.Size.X; break;
		case 3: case 4:
		{
			// Picks an axis well away from D, since a cross product with a nearly parallel one
			// would vanish. For D = (0, 0, 1) this is the X axis, for (1, 0, 0) the Y axis.
			const FVector Q = std::fabs(D.X) > 0.57f ? FVector(0, 1, 0) : std::fabs(D.Y) > 0.57f ? FVector(0, 0, 1) : FVector(1, 0, 0);
			U = (D ^ Q) * P.Size.Y;
			R = (D ^ U).SafeNormal() * P.Size.X;
			// A quad lying square to D spins within its own plane, not about the view direction.
			SpinAxis = D;
			break;
		}
		default: break;
		}
		if (SpinFlags & 1)
		{
			const INT Angle = SpinAngle(P);
			U = appParticleRotateAbout(U, SpinAxis, Angle);
			R = appParticleRotateAbout(R, SpinAxis, Angle);
		}

		// Done once per placement; choosing again each frame would make the tile flicker.
		if (UseTiles && P.NeedsTileChoice)
		{
			if (Tiles->Flags & 1)
			{
				// Rounds down to a whole tile: with four tiles, a draw of 0.6 gives 2 / 4 = 0.5.
				P.TileOffsetU = std::floor(appFrandLocal() * Tiles->TilesU) / Tiles->TilesU;
				P.TileOffsetV = std::floor(appFrandLocal() * Tiles->TilesV) / Tiles->TilesV;
			}
			else
			{
				P.TileOffsetU = -Tiles->TileBiasU;
				P.TileOffsetV = -Tiles->TileBiasV;
			}
			P.NeedsTileChoice = 0;
		}
		FQuad Quad;
		Quad.U0 = (UseTiles ? P.TileOffsetU : 0.f) * 2048.f;
		Quad.V0 = (UseTiles ? P.TileOffsetV : 0.f) * 2048.f;
		Quad.U1 = Quad.U0 + TileU * 2048.f;
		Quad.V1 = Quad.V0 + TileV * 2048.f;
		// Order: lower left, lower right, upper left, upper right. The index pattern and both
		// vertex fillers depend on it.
		Quad.Corner[0] = P.Location - U - R;
		Quad.Corner[1] = P.Location - U + R;
		Quad.Corner[2] = P.Location + U - R;
		Quad.Corner[3] = P.Location + U + R;
		Quad.Right = R;
		Quad.Up = U;
		Emit(P, Quad);
	}
}

void USpriteEmitter::FillVertices(const FSceneNode* Node, const FParticleTileInfo* Tiles, TArray<FSpriteVertex>& Out)
{
	Out.Empty(CountLive() * 4);
	ForEachQuad(Node, Tiles, [&](const FParticleState& P, const FQuad& Q) {
		// V1 goes with the lower corners because texture V grows downward.
		const FLOAT UV[4][2] = {{Q.U0, Q.V1}, {Q.U1, Q.V1}, {Q.U0, Q.V0}, {Q.U1, Q.V0}};
		for (INT c = 0; c < 4; ++c)
		{
			FSpriteVertex V;
			V.Position = Q.Corner[c];
			V.Color = P.Color;
			V.U = appParticleTextureUnits(UV[c][0]);
			V.V = appParticleTextureUnits(UV[c][1]);
			Out.AddItem(V);
		}
	});
}

void USpriteEmitter::FillTangentVertices(const FSceneNode* Node, const FParticleTileInfo* Tiles, TArray<FSpriteTangentVertex>& Out)
{
	Out.Empty(CountLive() * 4);
	ForEachQuad(Node, Tiles, [&](const FParticleState& P, const FQuad& Q) {
		// Negated so that the binormal follows the texture's V direction, down the quad. The quad
		// is flat, so its four vertices share the packed vectors.
		const FVector Tangent = Q.Right.SafeNormal(), Binormal = -Q.Up.SafeNormal();
		const DWORD Packed[3] = {appPackSpriteNormal(Tangent), appPackSpriteNormal(Binormal), appPackSpriteNormal(Binormal ^ Tangent)};
		const FLOAT UV[4][2] = {{Q.U0, Q.V1}, {Q.U1, Q.V1}, {Q.U0, Q.V0}, {Q.U1, Q.V0}};
		for (INT c = 0; c < 4; ++c)
		{
			FSpriteTangentVertex V;
			V.Position = Q.Corner[c];
			V.Color = P.Color;
			V.U = appParticleTextureUnits(UV[c][0]);
			V.V = appParticleTextureUnits(UV[c][1]);
			V.Tangent = Packed[0];
			V.Binormal = Packed[1];
			V.Normal = Packed[2];
			Out.AddItem(V);
		}
	});
}

namespace
{
	// Hands the quads to the pass in runs that 16-bit indices reach, each run one draw.
	template <class TVertex, class Fn> void DrawRuns(const TArray<TVertex>& Vertices, FRenderInterface* RI, FSpriteDrawCall& Call, Fn&& Pass)
	{
		const INT Quads = Vertices.Num() / 4;
		for (INT First = 0; First < Quads; First += USpriteEmitter::MAX_PARTICLES_PER_DRAW)
		{
			const INT Count = std::min(static_cast<INT>(USpriteEmitter::MAX_PARTICLES_PER_DRAW), Quads - First);
			TSpriteVertexStream<TVertex> Stream;
			// Each run's indices start again at zero, matching a stream that begins at its first
			// vertex.
			Stream.Data = &Vertices(First * 4);
			Stream.Count = Count * 4;
			FSpriteIndexBuffer Indices;
			Indices.Quads = Count;
			Call.FirstIndex = RI->SetDynamicStream(&Stream, &Indices, 1);
			Call.ParticleCount = Count;
			Pass();
		}
	}
}

// The view mode is settled first, then the material type, then the pass. PDRAW_Material is
// returned only once the cast has succeeded, so appIssueParticleDraw can use the material without
// testing it.
EParticleDraw appChooseParticleDraw(UMaterial* Material, FRenderInterface* RI, const FSceneNode* Node)
{
	if (!RI) return PDRAW_None;
	const INT ViewMode = Node && Node->Viewport ? Node->Viewport->ViewMode : 0;
	if (ViewMode == ViewModeHidden) return PDRAW_None;
	if (ViewMode == ViewModeOverdraw) return PDRAW_Overdraw;
	if (!Cast<UGHX_particle_material>(Material)) return PDRAW_Plain;
	UBOOL PassMatches;
	// Outside pass mode 11 a single agreeing comparison is enough. A material with flag 4 but not
	// flag 5 is taken in draw passes 0 and 2 and refused in pass 1.
	if (RI->PassMode != 11)
		PassMatches = (!!Material->RenderFlag4() == (RI->DrawPass == 2)) || (!!Material->RenderFlag5() == (RI->DrawPass == 1));
	else
		PassMatches = Material->RenderFlag6();
	return PassMatches && (Material->RenderFlag7() || RI->RenderMode == 0) ? PDRAW_Material : PDRAW_None;
}

void appIssueParticleDraw(EParticleDraw How, UMaterial* Material, FRenderInterface* RI, FMaterialPassCallback* Call)
{
	switch (How)
	{
	case PDRAW_Overdraw: RI->DrawCallbackOverdraw(Call); break;
	case PDRAW_Plain: RI->RenderBasicMaterialPass(Call, nullptr); break;
	case PDRAW_Material: Material->SetOnRenderInterface(RI, Call); break;
	default: break;
	}
}

// Positions outside owner-relative mode are already in the world, so they get the identity;
// setting it also replaces the transform of an earlier draw.
void appSetParticleTransform(const UParticleEmitter& Emitter, FRenderInterface* RI)
{
	const AEmitter* Owner = Emitter.Owner;
	if (Emitter.CoordinateMode == PCOORD_OwnerRelative && Owner)
		RI->SetTransform(TT_World,
			FMatrix::MakeRotation(Owner->Rotation) * FMatrix::MakeTranslation(Owner->Location.X, Owner->Location.Y, Owner->Location.Z), 1.0f, 1.0f);
	else
		RI->SetTransform(TT_World, FMatrix::Identity, 1.0f, 1.0f);
}

INT USpriteEmitter::Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
	const FShadowLightLists* LightLists, FRenderInterface* RI)
{
	UParticleEmitter::Render(Record, Node, Lights, LightLists, RI);
	if (!RI || !Material || !Owner) return 0;
	const INT PassMode = RI->PassMode;
	// Other pass modes leave before any lighting or vertex work is done.
	if (PassMode != 0 && PassMode != 3 && PassMode != 5 && PassMode != 11) return 0;

	ComputeLightColor(Record ? Record->AmbientColour : FColor(0, 0, 0, 255), Lights);
	const INT Live = CountLive();
	if (Live == 0) return 0;

	appSetParticleTransform(*this, RI);

	if (UGHX_particle_material* Particle = Cast<UGHX_particle_material>(Material))
	{
		// A sampled light of 51 gives a brightness of 0.2. The value is written on the material,
		// so the other branch has to set 1 again for emitters that share it.
		if (Owner->bFixedBrightness)
			Particle->Brightness = Owner->bSampleLighting ? std::clamp(Owner->SampledLight / 255.f, 0.f, 1.f) : 1.f;
		else
			Particle->Brightness = 1.f;
	}

	const UBOOL Thermal = Node && Node->Viewport && Node->Viewport->ViewMode == ViewModeThermal;
	// The thermal view skips the pass test and draws with the material route.
	const EParticleDraw How = Thermal ? PDRAW_Material : appChooseParticleDraw(Material, RI, Node);
	if (How == PDRAW_None) return Live;
	UMaterial* DrawWith = Thermal ? appPrepareParticleThermal(Material, Owner, RI) : Material;
	// The material's sub-images, when it has them: the tiles the particles' corners pick from.
	FParticleTileInfo TileInfo;
	FAuxTextureRecord Aux;
	const UBOOL Tiled = How == PDRAW_Material && DrawWith->PrepareAuxTexture(Aux);
	if (Tiled) TileInfo = FParticleTileInfo{ Aux.State.USteps, Aux.State.VSteps, Aux.State.UOffset, Aux.State.VOffset, Aux.Flags };
	const FParticleTileInfo* Tiles = Tiled ? &TileInfo : nullptr;
	// Only the material's own pass takes the tangent layout; the others read the plain one.
	const UBOOL Tangent = How == PDRAW_Material && Material->RenderFlag8();
	// The layout announced here must match the vertex type filled below.
	FSpriteDrawCall Call(Tangent ? SPRITEFMT_Tangent : SPRITEFMT_Plain);
	if (Tangent)
	{
		TArray<FSpriteTangentVertex> Vertices;
		FillTangentVertices(Node, Tiles, Vertices);
		DrawRuns(Vertices, RI, Call, [&] { appIssueParticleDraw(How, DrawWith, RI, &Call); });
	}
	else
	{
		TArray<FSpriteVertex> Vertices;
		FillVertices(Node, Tiles, Vertices);
		DrawRuns(Vertices, RI, Call, [&] { appIssueParticleDraw(How, DrawWith, RI, &Call); });
	}
	// Comes after the last run, since the draws still read the wrapped material.
	if (Thermal) appReleaseParticleThermal();
	return Live;
}

// Sets up the one shared thermal material for this draw and returns it, or the original when there
// is none. Material must not be null, as its colour source is the fallback.
UMaterial* appPrepareParticleThermal(UMaterial* Material, const AEmitter* Owner, const FRenderInterface* RI)
{
	UGHX_thermalvision_material* Thermal = appParticleThermalMaterial();
	if (!Thermal) return Material;
	UGHX_particle_material* Particle = Cast<UGHX_particle_material>(Material);
	const FLOAT Heat = Owner ? Owner->ThermalHeat : 0.f;
	// The sign carries the warm flag: a heat of 0.5 is passed as 0.5 for a warm owner and as -0.5
	// for others.
	Thermal->SetThermalValue(Owner && Owner->HasFlag4(AF4_ThermalWarm) ? Heat : -Heat);
	// Starts without both bits because the material may still hold the choice made for the
	// previous emitter.
	DWORD Flags = Thermal->ThermalFlags & ~(THERMAL_Lit | THERMAL_Additive);
	if (Particle && Particle->RenderValueByte == 1) Flags |= THERMAL_Additive;
	Thermal->SetThermalPair(0, 0);
	if (RI && RI->PassMode == PassModeBlendedHeat)
		Thermal->SetThermalValue2(Owner ? Owner->HeatIntensity : 0.f);
	else
		Flags |= THERMAL_Lit;
	Thermal->ThermalFlags = Flags;
	Thermal->WrappedMaterial = Material;
	Thermal->ColorSource = Particle && Particle->Base ? Particle->Base : Material->ColorSource;
	return Thermal;
}

void appReleaseParticleThermal()
{
	// The shared material lives for the program: it must not keep the emitter's material.
	if (UGHX_thermalvision_material* Thermal = appParticleThermalMaterial())
	{
		Thermal->WrappedMaterial = nullptr;
		Thermal->ColorSource = nullptr;
	}
}
