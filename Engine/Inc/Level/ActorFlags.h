// The named bits of the actor's four flag words. Script class defaults fill
// the words, so the bit values are part of the stored actor layout.
#pragma once

#include "core/Base/CoreTypes.h"

enum EActorFlags1 : DWORD
{
	// The actor never moves: the level sorts it ahead of its dynamic part.
	AF1_Static = 0x00000001,
	AF1_AnimEndReceived = 0x00000002,
	AF1_PendingDestroy = 0x00000004,
	AF1_IsLight = 0x00000008,
	AF1_TickParity = 0x00000020,
	AF1_TimerLoop = 0x00000080,
	AF1_TickWhilePaused = 0x00000100,
	AF1_DormantWhenUnseen = 0x00000200,
	AF1_WorldGeometry = 0x00004000,
	AF1_LegacyFlag = 0x00008000,
	AF1_TestVisibilityAlways = 0x00010000,
	// A player controller that takes no force feedback (nor the wind's one-shots).
	AF1_NoForceFeedback = 0x00020000,
	AF1_QueryMark = 0x00400000,
	AF1_InRain = 0x00800000,
	AF1_HasOpaqueMaterial = 0x01000000,
	AF1_HasTranslucentMaterial = 0x02000000,
	AF1_HasUnlitMaterial = 0x04000000,
	AF1_OnBoneChain = 0x08000000,
};

enum EActorFlags2 : DWORD
{
	AF2_LightRadiusStale = 0x00000002,
	AF2_DrawIcon = 0x00000004,
	AF2_IsPawn = 0x00000010,
	AF2_IsPlayerPawn = 0x00000020,
	AF2_TracesChannel2 = 0x00000040,
	// The same bit as the AI's pawns know it: they hear noises.
	AF2_IsAIPawn = 0x00000040,
	AF2_TraceGroup2 = 0x00000080,
	AF2_OutsideCollisionHash = 0x00000200,
	AF2_IsNavigationPoint = 0x00001000,
	// Orders of AI zones may aim at the actor; they lose it when it goes.
	AF2_OrderTarget = 0x00002000,
	AF2_IgnoresOwnerPawn = 0x00008000,
	// The same bit read by the movement: the actor may pass through penetrable geometry.
	AF2_CanPenetrate = 0x00008000,
	AF2_TracesChannel3 = 0x00010000,
	AF2_TouchesBaseChain = 0x00040000,
	AF2_SelectiveTracer = 0x00080000,
	AF2_IsInfoPoint = 0x00100000,
	// Static meshes of the actor draw in the plain mode (nothing drawn).
	AF2_AlwaysPlainRender = 0x00020000,
	AF2_TickMark = 0x00400000,
	// The actor never joins the priority list.
	AF2_NoPriorityList = 0x00800000,
	// The rotation physics leaves the actor alone (also marks a running mover key move).
	AF2_NoPhysicsRotation = 0x01000000,
	// The actor touches soft bodies (pawns do; the climbable rope clears it on its climber). Kept
	// apart from the first word's bone-chain bit, which the scene reads to leave an actor out.
	AF2_CollideSoftBodies = 0x04000000,
};

enum EActorFlags3 : DWORD
{
	AF3_ZoneZeroListed = 0x00000001,
	AF3_EditedInEditor = 0x00000004,
	// In an editor's level only actors with this bit move (the path builder's scout among them).
	AF3_EdMovable = 0x00000020,
	// Hidden: sight iterators pass over the actor.
	AF3_Hidden = 0x00000080,
	AF3_NeverDormant = 0x00000200,
	AF3_SingleZone = 0x00000800,
	// The two bits the scene renderer reads; loading sets both in place of AF1_LegacyFlag.
	AF3_RenderBitA = 0x00001000,
	AF3_RenderBitB = 0x00002000,
	// The same two bits as the static mesh draw reads them.
	AF3_NoShadowCast = 0x00001000,
	AF3_NoShadowReceive = 0x00002000,
	// The actor collides with the world when moved or placed; in zone 0 it has fallen out of it.
	AF3_CollideWorld = 0x00200000,
	AF3_CollideActors = 0x02000000,
	AF3_UseSimpleCollision = 0x04000000,
	// Pawns in PM_SurfaceCrawl may crawl on the actor's surface (ladders, climbing walls).
	AF3_CrawlableSurface = 0x10000000,
	AF3_IgnoreSelectiveTracers = 0x40000000,
};

enum EActorFlags4 : DWORD
{
	// The actor's rigid body was made fixed (its mass is 0 or less).
	AF4_HkFixedBody = 0x00000001,
	// The actor gets a keyframed rigid body from its static mesh even without a physics object.
	AF4_HkAutoBody = 0x00000002,
	// Inverted on every constraint actor by the physics console command's "CONSTRAINT".
	AF4_HkCommandToggle = 0x00000004,
	AF4_SkipNextVisibility = 0x00000010,
	// The same bit read by the zone gathers: the actor's resources go into the
	// stream files of the zones that see it.
	AF4_ZoneResources = 0x00000010,
	AF4_KeepMeshMaterials = 0x00000020,
	AF4_IsOpen = 0x00004000,
	// Falling hits all go to the hit-wall handling: no landing, no slide.
	AF4_Bounce = 0x00000100,
	AF4_RainAffected = 0x00020000,
	AF4_TraceGroup4 = 0x00100000,
	// Thermal heat is not negated.
	AF4_ThermalWarm = 0x00000040,
	// Sections draw with fill mode 2.
	AF4_AltFillMode = 0x00040000,
	// The same bit as the static mesh draw reads it: drawn in depth pass 1.
	AF4_DrawInShadowPass = 0x00100000,
	// No light lights or shadows the actor.
	AF4_TakesNoLights = 0x00400000,
	// Vertex lights reach only the actors whose bit matches their own.
	AF4_VertexLightGroup = 0x00000008,
};
