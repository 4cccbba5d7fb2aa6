// The shadow lights of a frame and their buffers: which spot lights are chosen
// with their fade and share of the map, the order the buffer's passes reach
// the render interface in, and the light's cached view, kept for its level and
// its place and taken again once either changes.
#include "ActorDrawTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/Light.h"
#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/DrawPasses.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Scene/ShadowLightViews.h"
#include "engine/Session/StatSwitches.h"
#include "engine/Session/GameEngine.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace drawtest;

namespace
{
	// A spot light at the origin looking along X, 10 units to its near plane of 20 x 20, reaching 500.
	ALight* SpotLight(FDrawScene& Scene)
	{
		// Half the width equals the near distance, so the cone opens 45 degrees to each side: at
		// 200 units ahead it reaches 200 units up, down and sideways. The points and actors placed
		// by the tests below depend on this.
		ALight* L = NewDrawObject<ALight>();
		L->Level = Scene.Level;
		// Kind 3 is the spot light; the test of carried lights uses 2 for a point light.
		L->LightKind = 3;
		L->LightBrightness = 1.f;
		L->SpotNear = 10.f;
		L->SpotWidth = 20.f;
		L->SpotHeight = 20.f;
		L->NearRadius = 500.f;
		L->bCastsShadows = 1;
		return L;
	}

	// The members are built in order: Visit takes the scene's node and the stack, so both must be
	// declared before it.
	struct FShadowScene
	{
		FDrawScene Scene;
		scenetest::FSceneStack S;
		FSceneVisit Visit{ Scene.Node, S.Stack };
		// The visit keeps plain pointers to these records. Holding each through a unique_ptr keeps
		// its address the same when the vector grows.
		std::vector<std::unique_ptr<FSceneLight>> Records;
		// Everything in a box round the light.
		FFrustum Seen = FFrustum::FromBox(FBox(FVector(-2000.f, -2000.f, -2000.f), FVector(2000.f, 2000.f, 2000.f)));

		// The record takes a snapshot of the light's parameters here, so a test sets the light's
		// size, radius and fade before it calls this. The fixture owns the record, and the visit
		// lists it in the order of the calls.
		FSceneLight* Add(ALight* L)
		{
			const FLightParams P = FLightParams::From(*L);
			Records.push_back(std::make_unique<FSceneLight>(L, P, 1.f));
			FSceneLight* R = Records.back().get();
			R->UpdateVolumes(P);
			Visit.SpotShadowLights.push_back(R);
			return R;
		}
	};

	// Every step of a shadow buffer in the order the interface is told it.
	class FShadowRecorder : public FDrawRecorder
	{
	public:
		std::vector<std::string> Steps;
		// The mode is logged and also passed on, because SetTransform below reads the base's
		// RenderMode to tell caster draws from receiver draws.
		void SetRenderMode(INT Mode) override { Steps.push_back("render " + std::to_string(Mode)); FDrawRecorder::SetRenderMode(Mode); }
		void SetPassMode(INT Mode) override { Steps.push_back("pass " + std::to_string(Mode)); FDrawRecorder::SetPassMode(Mode); }
		// A buffer ends by setting null settings. The distance and projection are therefore copied
		// when real settings arrive and left alone on null, so a test can still read them after
		// the buffer is done.
		void SetShadowSettings(const FShadowSettings* S) override
		{
			Steps.push_back(S ? "settings" : "no settings");
			if (S)
			{
				ShadowDistance = S->ShadowDistance;
				SettingsProjection = S->Projection;
			}
			FDrawRecorder::SetShadowSettings(S);
		}
		void SetupShadowReceiverStates(const FShadowReceiver* R) override
		{
			Steps.push_back("receiver states");
			// A null receiver is noted as -1, which no fade between 0 and 1 can give, since the
			// darkness is one less the fade.
			Darkness = R ? R->Darkness : -1.f;
		}
		void RestorePassStates() override { Steps.push_back("restore"); }
		void SetSceneViewport(INT W, INT H) override { Steps.push_back("scene viewport " + std::to_string(W)); (void)H; }
		// The answer picks the path under test: nonzero for hardware depth maps, zero for the
		// colour buffer.
		UBOOL GetShadowDepthInfo(FLOAT& Scale) override { Scale = 1.f; return Hardware; }
		INT GetShadowMapWidth() override { return 512; }
		INT GetShadowMapHeight() override { return 512; }
		void BeginShadowMap() override { Steps.push_back("shadow map"); }
		void FillColorQuad(UBOOL KeepStencil) override { Steps.push_back(KeepStencil ? "black keeping stencil" : "black"); }
		void BlurShadowsFallback() override { Steps.push_back("blur"); }
		void FilterSoftShadows() override { Steps.push_back("filter"); }
		// This answer decides how the frame softens its shadows: by the filter when nonzero, by
		// the blur when zero.
		UBOOL CanUseShadowBuffer() override { return SoftShadows; }
		// Each actor draw: the render mode it came in and the projection it was seen through.
		struct FActorDraw
		{
			INT RenderMode;
			FMatrix Projection;
			FLOAT Darkness;
		};
		std::vector<FActorDraw> ActorDraws;
		FMatrix Projection, SettingsProjection;
		FLOAT ShadowDistance = -1.f;
		// An actor draw is recognised by a world matrix with a translation other than zero, so
		// geometry drawn in place is not counted. An actor at (100, 0, 0) is counted, but one left
		// at the origin would be missed; tests must move their actors away from it. The projection
		// is the last one set before the draw.
		void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT FacingSign) override
		{
			if (Kind == TT_Projection) Projection = Matrix;
			const FVector Origin(Matrix.M[3][0], Matrix.M[3][1], Matrix.M[3][2]);
			if (Kind == TT_World && !Origin.IsZero()) ActorDraws.push_back({ RenderMode, Projection, Darkness });
			FDrawRecorder::SetTransform(Kind, Matrix, LocalW, FacingSign);
		}
		UBOOL Hardware = 0, SoftShadows = 0;
		FLOAT Darkness = 0.f;
	};
}

TEST(ShadowLightViews, ChosenLightsComeLastFirstWithTheirFadeAndOnlyShadowCastersThatTheViewSees)
{
	FShadowScene T;
	ALight* First = SpotLight(T.Scene);
	ALight* Second = SpotLight(T.Scene);
	ALight* NoShadow = SpotLight(T.Scene);
	NoShadow->bCastsShadows = 0;
	ALight* Dying = SpotLight(T.Scene);
	// Being marked for destruction is enough to leave a light out, even though it still casts
	// shadows and stands in view.
	Dying->ActorFlags1 |= AF1_PendingDestroy;
	ALight* Away = SpotLight(T.Scene);
	// This lies far outside the fixture's box, which ends at 2000 on each axis, and the light's
	// 500 units of reach do not bring it back in.
	Away->Location = FVector(0.f, 100000.f, 0.f);
	// Only the first light gets a fade range; the second keeps its defaults to show what happens
	// without one.
	First->ShadowFadeStart = 100.f;
	First->ShadowFadeEnd = 300.f;
	FSceneLight* R1 = T.Add(First);
	FSceneLight* R2 = T.Add(Second);
	FSceneLight* R3 = T.Add(NoShadow);
	FSceneLight* R4 = T.Add(Dying);
	FSceneLight* R5 = T.Add(Away);
	// A marker value that selection does not write. If it is still 7 afterwards, the light was
	// passed over before its slot was touched.
	R3->ShadowSlot = R4->ShadowSlot = 7;
	std::vector<FSceneLight*> Order;
	// The viewer stands in the first light's reach: its shadow has not begun to fade.
	EXPECT_EQ(appSelectShadowLights(T.Visit, T.Seen, FVector(100.f, 0.f, 0.f), Order), 2);
	ASSERT_EQ(Order.size(), 2u);
	// The visit lists R1 before R2, and the selection comes out the other way round.
	EXPECT_EQ(Order[0], R2);
	EXPECT_EQ(Order[1], R1);
	// A chosen light leaves selection with slot -1, while one that the view does not see gets -2,
	// as R5 shows below.
	EXPECT_EQ(R1->ShadowSlot, -1);
	EXPECT_EQ(R1->ShadowFade, 0.f);
	// The viewer is exactly 100 units away, where the fade range begins. The light already counts
	// as fading although its fade is still 0.
	EXPECT_NE(R1->RecordFlags & SLF_ShadowFading, 0u);
	// Without a fade end the fresh record's fade stays 0.
	EXPECT_EQ(R2->ShadowFade, 0.f);
	EXPECT_EQ(R3->ShadowSlot, 7);
	EXPECT_EQ(R4->ShadowSlot, 7);
	EXPECT_EQ(R5->ShadowSlot, -2);
	EXPECT_EQ(R1->ShadowMapScale, 1.f);
}

// A chosen light's view node looks from the light through the projection its receivers look the map
// up by (the node turns the stored projection's second row round), and bounds the light's reach.
TEST(ShadowLightViews, AChosenLightsViewNodeSeesThroughTheLightsOwnProjectionAndReach)
{
	FShadowScene T;
	ALight* L = SpotLight(T.Scene);
	// Raising the light off the origin makes the checks below depend on its position as well as
	// its direction.
	L->Location = FVector(0.f, 0.f, 50.f);
	FSceneLight* R = T.Add(L);
	std::vector<FSceneLight*> Order;
	ASSERT_EQ(appSelectShadowLights(T.Visit, T.Seen, FVector(100.f, 0.f, 0.f), Order), 1);
	const FLightViewSceneNode View(T.Scene.Node, L, R, R, R->ShadowRadius);
	EXPECT_EQ(View.WorldToCamera, R->LightMatrix);
	EXPECT_EQ(View.CameraToScreen, R->ProjectionMatrix);
	EXPECT_EQ(View.WorldToScreen, R->LightMatrix * R->ProjectionMatrix);
	FPlaneVolume F;
	View.GetViewFrustum(F);
	// Five planes are enough to bound the cone and its reach. A point behind the light needs no
	// plane of its own, as the last case shows.
	ASSERT_EQ(F.NumPlanes, 5);
	// The plane normals point outwards, so a point is outside as soon as it lies in front of any
	// one plane, and inside only when it is in front of none.
	auto Outside = [&](const FVector& P) {
		for (INT i = 0; i < F.NumPlanes; ++i)
			if (F.Planes[i].PlaneDot(P) > 0.f) return true;
		return false;
	};
	// The light stands at height 50 and its cone is 200 wide to each side at x 200. A point at
	// height 400 is 350 above the axis and so outside, as is one 400 to the side. The point at x
	// 900 lies on the axis but past the reach of 500.
	const struct { FVector Point; bool Out; const char* Why; } Cases[] = {
		{ FVector(200.f, 0.f, 50.f), false, "ahead, in reach" },
		{ FVector(200.f, 0.f, 400.f), true, "above the cone" },
		{ FVector(200.f, -400.f, 50.f), true, "beside it" },
		{ FVector(900.f, 0.f, 50.f), true, "beyond the reach" },
		{ FVector(-200.f, 0.f, 50.f), true, "behind the light" },
	};
	for (const auto& C : Cases) EXPECT_EQ(Outside(C.Point), C.Out) << C.Why;
}

TEST(ShadowLightViews, AFadedLightKeepsTheWholeMapAndADistantOneTakesLessOnlyWithScaling)
{
	// The scaling switch is global, so its value is kept here and put back after the loop for the
	// tests that follow.
	const BYTE Saved = appGetShadowMapScaling();
	for (BYTE Scaling : { 0, 1 })
	{
		SCOPED_TRACE(Scaling ? "scaling" : "no scaling");
		appSetShadowMapScaling(Scaling);
		FShadowScene T;
		ALight* Faded = SpotLight(T.Scene);
		Faded->ShadowFadeStart = 100.f;
		Faded->ShadowFadeEnd = 300.f;
		// Both lights get the same exponent, so the fade range is the only difference between
		// them.
		Faded->ShadowScaleExponent = 255;
		ALight* Far = SpotLight(T.Scene);
		Far->ShadowScaleExponent = 255;
		FSceneLight* R1 = T.Add(Faded);
		FSceneLight* R2 = T.Add(Far);
		std::vector<FSceneLight*> Order;
		// The viewer is 1500 units from both lights, well past the first one's fade end at 300. A
		// wholly faded light is still chosen here, hence 2; the frame's drawing is what leaves it
		// out.
		ASSERT_EQ(appSelectShadowLights(T.Visit, T.Seen, FVector(-1500.f, 0.f, 0.f), Order), 2);
		EXPECT_EQ(R1->ShadowFade, 1.f);
		// The flag marks a fade in progress only, so it is clear again once the fade has reached
		// 1.
		EXPECT_EQ(R1->RecordFlags & SLF_ShadowFading, 0u);
		EXPECT_EQ(R1->ShadowMapScale, 1.f);
		if (Scaling)
		{
			// Only the range is checked: the share has to shrink but must not vanish, as a map
			// share of 0 would leave nothing to draw into.
			EXPECT_LT(R2->ShadowMapScale, 1.f);
			EXPECT_GT(R2->ShadowMapScale, 0.f);
		}
		else
			EXPECT_EQ(R2->ShadowMapScale, 1.f);
	}
	appSetShadowMapScaling(Saved);
}

TEST(ShadowLightViews, TheBufferDrawsCastersThenReceiversAndLeavesNoShadowStateBehind)
{
	for (UBOOL Hardware : { 0, 1 })
	{
		SCOPED_TRACE(Hardware ? "hardware maps" : "colour buffer");
		FShadowScene T;
		FShadowRecorder RI;
		RI.Hardware = Hardware;
		FSceneLight* R = T.Add(SpotLight(T.Scene));
		// Selection is not run here; the share and fade are set by hand, to values that can be
		// recognised later in the settings and in the darkness.
		R->ShadowMapScale = 0.5f;
		R->ShadowFade = 0.25f;
		// The caster callback returns this node and the receiver callback must be given the same
		// one, which shows that the view used for the map is handed on.
		FLevelSceneNode DepthNode(&T.Scene.SceneViewport);
		std::vector<std::string>& Steps = RI.Steps;
		FShadowBufferPass Pass;
		// An uneven scale that no light's projection would equal, so it is plain afterwards
		// whether the lookup matrix was replaced.
		const FMatrix Marker = FMatrix::MakeScale(2.f, 3.f, 4.f);
		RI.ShadowMapProjection = Marker;
		ASSERT_TRUE(appRenderShadowBuffer(T.Visit, &RI, *R,
			[&](FSceneLight& L) {
				// The settings must already be in place when the casters are drawn, and they live
				// in the caller's Pass, which therefore has to outlast the call.
				EXPECT_EQ(&L, R);
				EXPECT_EQ(RI.ShadowSettings, &Pass.Settings);
				EXPECT_EQ(RI.ShadowSettings->Scale, 0.5f);
				Steps.push_back("casters");
				return &DepthNode;
			},
			[&](FLevelSceneNode* Node) {
				EXPECT_EQ(Node, &DepthNode);
				EXPECT_EQ(RI.RenderMode, 2);
				Steps.push_back("receivers");
			},
			0, Pass));
		// The casters come under render mode 1 and pass mode 8. The viewport is set back to the
		// scene's before mode 2 starts, or the receivers would be drawn at the map's size. The
		// last four steps undo the modes, the states and the settings.
		const std::vector<std::string> Expected = { "settings", "render 1", "pass 8", "casters", "scene viewport 100", "render 2",
			"receiver states", "receivers", "pass 0", "restore", "render 0", "no settings" };
		EXPECT_EQ(Steps, Expected);
		// The darkness is one less the fade: 1 - 0.25 = 0.75.
		EXPECT_EQ(RI.Darkness, 0.75f);
		// The light's view through its depth projection: near 10 over a 20-wide plane, depth over the reach.
		FMatrix Depth;
		ASSERT_TRUE(appShadowDepthProjection(10.f, 20.f, 20.f, R->ShadowRadius, Depth));
		EXPECT_EQ(RI.ShadowViewProjection, R->LightMatrix * Depth);
		// Only hardware maps take the map lookup.
		EXPECT_EQ(RI.ShadowMapProjection == Marker, !Hardware);
	}
}

TEST(ShadowLightViews, ALightWithoutSizeOrReachDrawsNoBuffer)
{
	FShadowScene T;
	FShadowRecorder RI;
	ALight* L = SpotLight(T.Scene);
	FSceneLight* R = T.Add(L);
	// The width is cleared in the record's copy of the parameters and not on the light, so the
	// refusal must come from what the record holds.
	R->Params.SpotWidth = 0.f;
	FShadowBufferPass Pass;
	INT Casters = 0;
	// The receiver callback is null, which is fine only because the buffer is refused before
	// anything is drawn. The caster callback counts its calls to prove that.
	EXPECT_FALSE(appRenderShadowBuffer(T.Visit, &RI, *R, [&](FSceneLight&) { ++Casters; return nullptr; }, nullptr, 0, Pass));
	EXPECT_EQ(Casters, 0);
	// Not even the settings were announced, so there is no state to undo after a refusal.
	EXPECT_TRUE(RI.Steps.empty());
}

TEST(ShadowLightViews, TheCachedViewHoldsForItsLevelAndTheLightsPlaceAndIsTakenAgainOtherwise)
{
	FShadowScene T;
	ALight* L = SpotLight(T.Scene);
	L->Location = FVector(5.f, 6.f, 7.f);
	// A depth visit that saw leaves 1 and 3, zones 2 then 1, and one section group of two nodes.
	FSceneVisit& D = T.Visit;
	// The flags are indexed by leaf, so entries 1 and 3 being set must come out of the cache as
	// the leaf numbers 1 and 3.
	D.LeafVisited = { 0, 1, 0, 1 };
	D.VisitedZoneList = { 2, 1 };
	// The nodes are a linked list, 4 and then 9. The cache flattens it into one array of nodes,
	// and each section keeps its count, so entry 1 of that array is 9.
	FNodeLink Second{ 9, nullptr }, First{ 4, &Second };
	FSectionGroup Group;
	Group.Section = 6;
	Group.Zone = 2;
	Group.Nodes = &First;
	D.SectionGroupList = &Group;
	// The cache only compares the level's address and index, so the addresses of two local
	// integers can serve as levels.
	int Level = 0, Other = 0;
	// A light that has never stored a view must report that it holds none.
	EXPECT_FALSE(appShadowCacheHolds(*L, &Level, 1));
	appStoreShadowCache(*L, D, &Level, 1);
	ASSERT_TRUE(L->bShadowCacheValid);
	EXPECT_EQ(L->ShadowCachedLeaves.Num(), 2);
	EXPECT_EQ(L->ShadowCachedLeaves(1), 3);
	ASSERT_EQ(L->ShadowCachedZones.Num(), 2);
	EXPECT_EQ(L->ShadowCachedZones(0), 2);
	ASSERT_EQ(L->ShadowCachedSections.Num(), 1);
	EXPECT_EQ(L->ShadowCachedSections(0).Section, 6);
	EXPECT_EQ(L->ShadowCachedSections(0).NodeCount, 2);
	EXPECT_EQ(L->ShadowCachedSectionNodes(1), 9);
	EXPECT_TRUE(appShadowCacheHolds(*L, &Level, 1));
	// The stores in the loop below then keep leaves and zones but no sections.
	D.SectionGroupList = nullptr;

	// Change alters the light, while Level and Index are what the cache is asked about. Each case
	// differs from the stored key in one respect only. The last has the same address but another
	// index, as when a new level is allocated where the old one was.
	struct FCase { const char* Name; void (*Change)(ALight&); const void* Level; INT Index; };
	const FCase Cases[] = {
		{ "the light moved", [](ALight& A) { A.Location.Z += 16.f; }, &Level, 1 },
		{ "the light turned", [](ALight& A) { A.Rotation.Pitch += 100; }, &Level, 1 },
		{ "another level", [](ALight&) {}, &Other, 1 },
		{ "a new level in the old one's place", [](ALight&) {}, &Level, 2 },
	};
	for (const FCase& C : Cases)
	{
		// A failed check empties the cache, so each case has to store the view again before it
		// changes anything.
		appStoreShadowCache(*L, D, &Level, 1);
		const FVector Place = L->Location;
		const FRotator Turn = L->Rotation;
		C.Change(*L);
		// Asking is not a mere query: when the answer is no, the check also clears the valid flag
		// and the kept lists, as the next lines confirm.
		EXPECT_FALSE(appShadowCacheHolds(*L, C.Level, C.Index)) << C.Name;
		EXPECT_FALSE(L->bShadowCacheValid) << C.Name;
		EXPECT_EQ(L->ShadowCachedZones.Num(), 0) << C.Name;
		EXPECT_EQ(L->ShadowCachedLeaves.Num(), 0) << C.Name;
		// The light goes back to its place, so that the next case starts from an unchanged light.
		L->Location = Place;
		L->Rotation = Turn;
	}
}

TEST(ShadowLightViews, TheFramesBuffersDrawForChosenUnfadedLightsAndEndWithTheSoftenedTermAndBlackColour)
{
	// The last three switches default to 0, so a row names them only when it needs them. An empty
	// Expected means that nothing at all may reach the interface.
	struct FCase { const char* Name; UBOOL HitTesting, Casts, Faded, Soft; std::vector<std::string> Expected; UBOOL LitNothing = 0, Sampling = 0, Unsmoothed = 0; };
	// The steps of one buffer as in the test above, but with the real casters: the shadow map is
	// begun where that test's callback stood. No receiver draws show up because this scene has no
	// actors.
	const std::vector<std::string> Buffer = { "settings", "render 1", "pass 8", "shadow map", "scene viewport 100", "render 2",
		"receiver states", "pass 0", "restore", "render 0", "no settings" };
	auto With = [&](std::initializer_list<std::string> Tail) {
		std::vector<std::string> Out = Buffer;
		Out.insert(Out.end(), Tail);
		return Out;
	};
	// The softening step depends on the interface: filter when it can use the shadow buffer, blur
	// when it cannot. A cube-map sample's view or switched-off smoothing drops that step in both
	// cases, yet the black fill that keeps the stencil still follows.
	const FCase Cases[] = {
		{ "a shadow light", 0, 1, 0, 0, With({ "blur", "render 0", "black keeping stencil" }) },
		{ "soft shadows", 0, 1, 0, 1, With({ "filter", "render 0", "black keeping stencil" }) },
		{ "a hit test", 1, 1, 0, 0, {} },
		{ "a light that casts none", 0, 0, 0, 0, {} },
		{ "a wholly faded shadow", 0, 1, 1, 0, {} },
		{ "a light that lit nothing this frame", 0, 1, 0, 0, {}, 1 },
		{ "a cube-map sample's view", 0, 1, 0, 1, With({ "render 0", "black keeping stencil" }), 0, 1 },
		{ "a cube-map sample's view without soft shadows", 0, 1, 0, 0, With({ "render 0", "black keeping stencil" }), 0, 1 },
		{ "the engine's smoothing switched off", 0, 1, 0, 1, With({ "render 0", "black keeping stencil" }), 0, 0, 1 },
		{ "the engine's smoothing switched off, without soft shadows", 0, 1, 0, 0, With({ "render 0", "black keeping stencil" }), 0, 0, 1 },
	};
	// The player's viewport belongs to a client of an engine whose switches the frame reads.
	UGameEngine* Engine = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	UClient* Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
	Client->Engine = Engine;
	// The client is the viewport's outer object, which is how the engine's switches can be reached
	// from the viewport.
	UViewport* Owned = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), Client));
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FShadowScene T;
		FShadowRecorder RI;
		RI.SoftShadows = C.Soft;
		ALight* L = SpotLight(T.Scene);
		L->bCastsShadows = C.Casts;
		if (C.Faded)
		{
			// With the viewer 1500 units away, a fade that ends at 2 is long complete.
			L->ShadowFadeStart = 1.f;
			L->ShadowFadeEnd = 2.f;
		}
		FSceneLight* E = T.Add(L);
		// What the view's lists keep is what the light lit this frame.
		if (!C.LitNothing) E->RecordFlags |= SLF_Kept;
		T.Visit.ViewFrustum = T.Seen;
		T.Scene.Node->ViewOrigin = FVector(-1500.f, 0.f, 0.f);
		// The actor that the scene is viewed from is what marks the view as a cube-map sample's.
		if (C.Sampling) T.Scene.Node->ViewActor = NewDrawObject<ACubemapSampleInfo>();
		Owned->Actor = T.Scene.Player;
		T.Scene.SceneViewport.Viewport = Owned;
		// The engine is shared by all the cases, so the switch is written every time and not only
		// when it is on. A nonzero value turns the smoothing off.
		Engine->StatSwitches.ShadowSmoothing = C.Unsmoothed;
		FBspSectionDrawer Drawer;
		FScenePasses Passes(T.Visit, &RI, Drawer, C.HitTesting);
		// The return value tells whether any buffer was drawn, so it must agree with whether steps
		// are expected.
		EXPECT_EQ(appDrawFrameShadowBuffers(T.Visit, Passes, &RI, C.HitTesting), !C.Expected.empty());
		EXPECT_EQ(RI.Steps, C.Expected);
		// The viewport outlives this case's scene and must not go on pointing at that scene's
		// player.
		Owned->Actor = nullptr;
	}
	// Deleted in the reverse order of construction, so the viewport goes before the client it was
	// made in, and the client before the engine it points to.
	delete Owned;
	delete Client;
	delete Engine;
}

TEST(ShadowLightViews, ASpotLightCarriedByAnAlwaysDrawnActorShadowsThoseActorsSeenFromItself)
{
	// Distance is the shadow distance expected in the settings. The value -1 is the recorder's
	// initial one and means that no settings were ever given.
	struct FCase { const char* Name; BYTE Kind; UBOOL Casts, WholeReach; FLOAT Distance; };
	const FCase Cases[] = {
		{ "a carried spot light", 3, 1, 0, 500.f },
		{ "the player asks for the whole reach", 3, 1, 1, 800.f },
		{ "a carried point light", 2, 1, 0, -1.f },
		{ "a carried light that casts none", 3, 0, 0, -1.f },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FShadowScene T;
		FShadowRecorder RI;
		T.Scene.Player->ShowFlags |= SHOW_Actors | SHOW_StaticMeshes;
		// This option bit stretches the shadow from the near radius of 500 to the far radius of
		// 800.
		if (C.WholeReach) T.Scene.Player->RenderOptions |= 1;
		ALight* L = SpotLight(T.Scene);
		L->LightKind = C.Kind;
		L->bCastsShadows = C.Casts;
		L->FarRadius = 800.f;
		const FLightParams P = FLightParams::From(*L);
		// The record is made by hand because Add would put it among the ordinary shadow lights; a
		// carried light belongs in AttachedLights instead.
		T.Records.push_back(std::make_unique<FSceneLight>(L, P, 1.f));
		FSceneLight* E = T.Records.back().get();
		E->UpdateVolumes(P);
		T.Visit.AttachedLights.push_back(E);
		AActor* Carrier = T.Scene.AddActor(BoxMesh(8.f, { NewDrawObject<UDrawTestMaterial>() }));
		// The carrier stands on the light's axis and away from the origin, so it is both inside
		// the cone and counted by the recorder.
		Carrier->Location = FVector(100.f, 0.f, 0.f);
		FDynamicActor* R = T.Visit.NewRecord(Carrier);
		R->Visible = 1;
		T.Visit.AlwaysActors.Push(R);
		T.Visit.ViewFrustum = T.Seen;
		FBspSectionDrawer Drawer;
		FScenePasses Passes(T.Visit, &RI, Drawer, 0);
		const UBOOL Drawn = appDrawFrameShadowBuffers(T.Visit, Passes, &RI, 0);
		EXPECT_EQ(Drawn, C.Distance > 0.f);
		EXPECT_EQ(RI.ShadowDistance, C.Distance);
		if (!Drawn)
		{
			// The remaining checks index the recorded draws, so a case without any stops here.
			EXPECT_TRUE(RI.ActorDraws.empty());
			continue;
		}
		// The carrier is drawn into the map through the light's own projection, then as its receiver.
		ASSERT_EQ(2u, RI.ActorDraws.size());
		EXPECT_EQ(1, RI.ActorDraws[0].RenderMode);
		EXPECT_EQ(2, RI.ActorDraws[1].RenderMode);
		FMatrix LightProjection = E->LightProjection;
		// The view node hands the interface the projection with its second row negated, so the
		// stored one is negated before they are compared.
		for (FLOAT& V : LightProjection.M[1]) V = -V;
		EXPECT_EQ(LightProjection, RI.ActorDraws[0].Projection);
		// The receivers are seen by the viewer, so the scene's own projection must be back in
		// force for the second draw.
		EXPECT_EQ(T.Scene.Node->CameraToScreen, RI.ActorDraws[1].Projection);
		// The map's depth and the receivers' lookup both run out at the shadow's reach, not the light's.
		auto DepthAt = [&](const FMatrix& ToClip, FLOAT Along) {
			const FPlane C = ToClip.TransformPlane(FPlane(Along, 0.f, 0.f, 1.f));
			return C.Z / C.W;
		};
		// The second row is turned back and the light's matrix put in front, because this
		// projection starts from light space. The settings' projection below takes world points
		// directly.
		FMatrix CasterToClip = RI.ActorDraws[0].Projection;
		for (FLOAT& V : CasterToClip.M[1]) V = -V;
		EXPECT_NEAR(1.f, DepthAt(E->LightMatrix * CasterToClip, C.Distance), 1e-4f);
		EXPECT_NEAR(1.f, DepthAt(RI.SettingsProjection, C.Distance), 1e-4f);
		// Halfway along, the depth must still be short of 1, which rules out a lookup that gives 1
		// everywhere.
		EXPECT_LT(DepthAt(RI.SettingsProjection, C.Distance * 0.5f), 1.f);
	}
}

namespace
{
	// One section of one node, a triangle 300 units ahead of the light across its view.
	void AddFacingSection(UModel& Model)
	{
		// The model's lists must be empty on entry: the node starts at vertex 0, and the tests
		// refer to the result as node 0 of section 0.
		Model.Surfaces.AddZeroed();
		FBspNode N;
		// The plane passes through x 300 with its normal pointing back along X, so the triangle
		// faces a light at the origin. Its corners lie within 100 units of the axis, well inside a
		// cone that is 300 wide to each side there.
		N.Plane = FPlane(-1, 0, 0, -300);
		N.FirstVertex = 0;
		N.VertexCount = 3;
		for (const FVector& P : { FVector(300, 100, -100), FVector(300, -100, -100), FVector(300, -100, 100) })
		{
			FBspVertex V;
			// A vertex names its point by index, so the point is added first and the index it
			// received is stored.
			V.Point = Model.Points.AddItem(P);
			Model.Vertices.AddItem(V);
		}
		Model.Nodes.AddItem(N);
	}

	// The light keeps a view of zone 0 that saw the leaves marked in Visited and node 0 of section 0.
	void KeepFirstLeafAndSection(FShadowScene& T, FLightViewSceneNode& DepthNode, ALight& L, std::vector<BYTE> Visited)
	{
		// The visit, the link and the group are all locals of this function. The light can keep
		// the view afterwards only because storing copies them into its own arrays.
		FSceneVisit Walked(&DepthNode, T.S.Stack);
		Walked.LeafVisited = std::move(Visited);
		Walked.VisitedZoneList = { 0 };
		FNodeLink Link;
		Link.Node = 0;
		FSectionGroup G;
		G.Section = 0;
		G.Nodes = &Link;
		Walked.SectionGroupList = &G;
		// Stored under the scene's real level and index, so that the view still holds when the
		// casters are drawn later.
		appStoreShadowCache(L, Walked, T.Scene.Level, T.Scene.Level->GetIndex());
	}

	// The level views the traversal is asked for, with the view mode each was asked in.
	class FLightViewTraversal : public FSceneTraversal
	{
	public:
		// The calls are only recorded and no level is walked, so a test that takes the walking
		// path draws no actors.
		std::vector<std::pair<const FLevelSceneNode*, INT>> Seen;
		void RenderLevel(FLevelSceneNode* Node, FRenderInterface* RI, UBOOL SubRender) override
		{
			(void)RI;
			(void)SubRender;
			// The mode is read during the call because the renderer puts the player's mode back
			// once the walk returns.
			Seen.push_back({ Node, FSceneVisit::ViewModeOf(Node) });
		}
	};
}

TEST(ShadowLightViews, ALightWithoutAKeptViewWalksTheLevelFromItselfAndWithOneDrawsWhatItKept)
{
	FShadowScene T;
	FShadowRecorder RI;
	T.Scene.Player->ShowFlags |= SHOW_Actors | SHOW_StaticMeshes;
	// One section of one node, two leaves: the kept view saw leaf 0 and the section.
	AddFacingSection(*T.Scene.Model);
	T.Scene.Model->Leaves.AddZeroed(2);
	ALight* L = SpotLight(T.Scene);
	FSceneLight* E = T.Add(L);
	// Selection is not run in this test, so the light's view is filled in directly before the
	// depth node is built from the record.
	appFillShadowLightView(*E);
	// Ahead of the light, and far off to its side.
	UMaterial* Paint = NewDrawObject<UDrawTestMaterial>();
	AActor* Ahead = T.Scene.AddActor(BoxMesh(8.f, { Paint }));
	Ahead->Location = FVector(100.f, 0.f, 0.f);
	AActor* Aside = T.Scene.AddActor(BoxMesh(8.f, { Paint }));
	// At 100 units ahead the cone reaches only 100 to the side, so this actor at 400 is outside
	// it.
	Aside->Location = FVector(100.f, 400.f, 0.f);
	T.Visit.Actors = { Ahead, Aside };
	// One list for each leaf, holding indices into Actors. Both actors are in leaf 0, which the
	// kept view saw, so the second can be left out only because the light does not reach it.
	T.Visit.LeafActorLists = { { 0, 1 }, {} };
	FBspSectionDrawer Drawer;
	FScenePasses Passes(T.Visit, &RI, Drawer, 0);
	FLightViewTraversal Traversal;
	// The traversal is a global hook; the one in place is kept and put back at the end of the
	// test.
	FSceneTraversal* Saved = appSceneTraversal();
	appSetSceneTraversal(&Traversal);

	// Without a kept view the light's own node is walked, in the light's depth mode.
	FLightViewSceneNode DepthNode(T.Scene.Node, L, E, E, E->ShadowRadius);
	appRenderLightCasters(T.Visit, Passes, DepthNode, *E, &RI, 0);
	ASSERT_EQ(1u, Traversal.Seen.size());
	EXPECT_EQ(&DepthNode, Traversal.Seen[0].first);
	// The node was walked in view mode 9, while the player's own mode is 5 again after the call.
	EXPECT_EQ(9, Traversal.Seen[0].second);
	EXPECT_EQ(5, T.Scene.Player->RenderMode) << "the player's mode is put back";
	EXPECT_TRUE(RI.ActorDraws.empty());

	// What the walk saw is kept; with it the casters come from the kept view, and a kept run that no
	// longer fits the model (a section past its end, nodes past the kept list) is left out.
	KeepFirstLeafAndSection(T, DepthNode, *L, { 1, 0 });
	ALight::FCachedSection Past;
	// The model has a single section, 0, so section 5 does not exist in it.
	Past.Section = 5;
	Past.NodeCount = 1;
	L->ShadowCachedSections.AddItem(Past);
	ALight::FCachedSection Overlong;
	Overlong.FirstNode = 0;
	// The kept list holds one node, so a run of nine starting at 0 would read past its end.
	Overlong.NodeCount = 9;
	L->ShadowCachedSections.AddItem(Overlong);
	// This drops the calls recorded during the walk. The actor draws need no clearing, as the walk
	// made none.
	RI.Reset();
	Traversal.Seen.clear();
	appRenderLightCasters(T.Visit, Passes, DepthNode, *E, &RI, 0);
	EXPECT_TRUE(Traversal.Seen.empty()) << "no walk with a kept view";
	// Three runs are kept but only the one that fits the model is drawn; the other two are skipped
	// without dropping the whole view.
	EXPECT_EQ(1u, RI.CallsOf(FRenderCall::DrawPlainMaterial).size()) << "the kept section, once";
	ASSERT_EQ(1u, RI.ActorDraws.size()) << "only the actor in the light's reach";
	EXPECT_EQ(DepthNode.CameraToScreen, RI.ActorDraws[0].Projection);

	// Once the light moves its kept view is dropped and the level is walked again.
	L->Location.Y += 10.f;
	appRenderLightCasters(T.Visit, Passes, DepthNode, *E, &RI, 0);
	EXPECT_EQ(1u, Traversal.Seen.size());
	appSetSceneTraversal(Saved);
}

TEST(ShadowLightViews, AKeptSectionOrActorCastsOnlyWhereTheLightMayReachIt)
{
	// The last two fields are the expected answers, for the section and for the actor.
	struct FCase { const char* Name; UBOOL AllZones, ZoneExcludes, Accepts; DWORD SectionByte; UBOOL AcceptsLight, Section, Actor; };
	// A light of every zone overrides the zone's exclusion, the section's refusal and an actor's
	// lack of dynamic shadows. It does not override an actor that refuses the light itself. The
	// byte 0xBF sets every bit but 0x40, and since the section still casts, the refusing flag is
	// not among those bits.
	const FCase Cases[] = {
		{ "nothing stands in the way", 0, 0, 1, 0, 1, 1, 1 },
		{ "the zone shuts the light out", 0, 1, 1, 0, 1, 0, 0 },
		{ "a light of every zone passes the zone", 1, 1, 1, 0, 1, 1, 1 },
		{ "the section refuses zone-bound lights", 0, 0, 1, BSPDRAW_NoZoneLights, 1, 0, 1 },
		{ "a light of every zone passes the section's refusal", 1, 0, 1, BSPDRAW_NoZoneLights, 1, 1, 1 },
		{ "other section bits change nothing", 0, 0, 1, 0xBF, 1, 1, 1 },
		{ "an actor without dynamic shadows", 0, 0, 0, 0, 1, 1, 0 },
		{ "a light of every zone shadows it anyway", 1, 0, 0, 0, 1, 1, 1 },
		{ "an actor that does not accept the light", 0, 0, 1, 0, 0, 1, 0 },
		{ "not even a light of every zone", 1, 0, 1, 0, 0, 1, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(C.Section, appKeptSectionCasts(C.AllZones, C.ZoneExcludes, C.SectionByte));
		EXPECT_EQ(C.Actor, appKeptActorCasts(C.AllZones, C.ZoneExcludes, C.Accepts, C.AcceptsLight));
	}
}

namespace
{
	// An actor that turns away the shadows of lights bound to zones.
	class ANoDynamicShadowActor : public AActor
	{
		DECLARE_CLASS(ANoDynamicShadowActor, AActor, 0, EngineTest)
		UBOOL AcceptsDynamicShadows() const override { return 0; }
	};
	IMPLEMENT_CLASS(ANoDynamicShadowActor)

	// Whose light the actor's own list keeps out.
	enum EListed { LISTS_None, LISTS_TheLight, LISTS_Another };
}

TEST(ShadowLightViews, AKeptViewDrawsNoSectionOrActorTheLightMayNotReach)
{
	struct FCase
	{
		const char* Name;
		UBOOL ZoneExcludes, AllZones;
		DWORD SectionByte, Flags4, Flags3;
		EListed Listed;
		UBOOL Refuses, Unplaced, Carries;
		// The expected number of kept sections and of actors drawn into the map, each 0 or 1.
		size_t Sections, Actors;
	};
	// The rows change one thing at a time, or pair it with a light of every zone. A zone that
	// shuts the light out does so for sections even when an actor carries the light, but not for
	// the carrier itself. An actor outside any leaf escapes the zone-bound refusals, though its
	// own list of excluded lights still counts.
	const FCase Cases[] = {
		{ "both cast", 0, 0, 0, 0, 0, LISTS_None, 0, 0, 0, 1, 1 },
		{ "the zone shuts the light out", 1, 0, 0, 0, 0, LISTS_None, 0, 0, 0, 0, 0 },
		{ "the zone shuts out a light the actor carries", 1, 0, 0, 0, 0, LISTS_None, 0, 0, 1, 0, 1 },
		{ "the light reaches every zone", 1, 1, 0, 0, 0, LISTS_None, 0, 0, 0, 1, 1 },
		{ "the section refuses zone-bound lights", 0, 0, BSPDRAW_NoZoneLights, 0, 0, LISTS_None, 0, 0, 0, 0, 1 },
		{ "the actor refuses lights", 0, 0, 0, 0x00400000, 0, LISTS_None, 0, 0, 0, 1, 0 },
		{ "the third word's bit of that value refuses nothing", 0, 0, 0, 0, 0x00400000, LISTS_None, 0, 0, 0, 1, 1 },
		{ "the actor lists the light", 0, 0, 0, 0, 0, LISTS_TheLight, 0, 0, 0, 1, 0 },
		{ "the actor lists the light, which reaches every zone", 0, 1, 0, 0, 0, LISTS_TheLight, 0, 0, 0, 1, 0 },
		{ "the actor lists another light", 0, 0, 0, 0, 0, LISTS_Another, 0, 0, 0, 1, 1 },
		{ "the actor turns zone-bound lights away", 0, 0, 0, 0, 0, LISTS_None, 1, 0, 0, 1, 0 },
		{ "a light of every zone shadows it anyway", 0, 1, 0, 0, 0, LISTS_None, 1, 0, 0, 1, 1 },
		{ "an unplaced actor casts", 0, 0, 0, 0, 0, LISTS_None, 0, 1, 0, 1, 1 },
		{ "an unplaced actor stands in no zone that turns the light away", 0, 0, 0, 0, 0, LISTS_None, 1, 1, 0, 1, 1 },
		{ "an unplaced actor that lists the light", 0, 0, 0, 0, 0, LISTS_TheLight, 0, 1, 0, 1, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FShadowScene T;
		FShadowRecorder RI;
		T.Scene.Player->ShowFlags |= SHOW_Actors | SHOW_StaticMeshes;
		AddFacingSection(*T.Scene.Model);
		T.Scene.Model->Surfaces(0).SurfaceMask = C.SectionByte;
		T.Scene.Model->Leaves.AddZeroed(1);
		ALight* L = SpotLight(T.Scene);
		L->bAffectsAllZones = C.AllZones;
		FSceneLight* E = T.Add(L);
		appFillShadowLightView(*E);
		// The exclusion is entered in the scene's zone info, so it applies to the section and the
		// actor alike.
		if (C.ZoneExcludes) T.Scene.Info->ExcludedLights.AddItem(L);
		AActor* Ahead = T.Scene.AddActor(BoxMesh(8.f, { NewDrawObject<UDrawTestMaterial>() }));
		if (C.Refuses)
		{
			// AddActor makes a plain actor, so the refusing kind is built separately and given
			// what it needs to be drawn in its place.
			AActor* Refusing = NewDrawObject<ANoDynamicShadowActor>();
			Refusing->Level = Ahead->Level;
			Refusing->LevelInfo = Ahead->LevelInfo;
			Refusing->StaticMesh = Ahead->StaticMesh;
			Refusing->DrawType = Ahead->DrawType;
			// It takes over the last slot of the level's list, where AddActor has just put the
			// plain actor. That keeps a single actor in play and the expected count at 0 or 1.
			T.Scene.Level->Actors.Last() = Refusing;
			Ahead = Refusing;
		}
		// The placement and the flags come after the swap, so that they land on whichever actor is
		// really drawn.
		Ahead->Location = FVector(100.f, 0.f, 0.f);
		Ahead->ActorFlags4 |= C.Flags4;
		Ahead->ActorFlags3 |= C.Flags3;
		if (C.Listed == LISTS_TheLight) Ahead->ExcludedLights.AddItem(L);
		if (C.Listed == LISTS_Another) Ahead->ExcludedLights.AddItem(SpotLight(T.Scene));
		if (C.Carries) Ahead->Attached.AddItem(L);
		T.Visit.Actors = { Ahead };
		if (C.Unplaced)
		{
			// The leaf keeps an empty list, so the actor can be found only through its index among
			// the unplaced ones.
			T.Visit.LeafActorLists = { {} };
			T.Visit.UnplacedActors = { 0 };
		}
		else
			T.Visit.LeafActorLists = { { 0 } };
		FBspSectionDrawer Drawer;
		FScenePasses Passes(T.Visit, &RI, Drawer, 0);
		FLightViewSceneNode DepthNode(T.Scene.Node, L, E, E, E->ShadowRadius);
		// The kept view names zone 0, so the light itself must stand in that zone for the two to
		// agree.
		ASSERT_EQ(0, DepthNode.ViewZone);
		KeepFirstLeafAndSection(T, DepthNode, *L, { 1 });
		appRenderLightCasters(T.Visit, Passes, DepthNode, *E, &RI, 0);
		EXPECT_EQ(C.Sections, RI.CallsOf(FRenderCall::DrawPlainMaterial).size());
		EXPECT_EQ(C.Actors, RI.ActorDraws.size());
	}
}

TEST(ShadowLightViews, TheReceiversALightDoesNotLightTakeNoShadowOfItButAreStillGivenALitTerm)
{
	// Darkness lists the receiver draws in order, and ReceiverStates counts how often the states
	// were set up for the light.
	struct FCase { const char* Name; UBOOL SecondLit; std::vector<FLOAT> Darkness; INT ReceiverStates; };
	// The light has no fade, so its darkness is 1. The unlit receivers need a second set-up with
	// 0, but when every receiver is lit there is no second group and so only one set-up.
	const FCase Cases[] = {
		// Receivers in draw order: the lit ones first with the light's darkness, then the others with none.
		{ "one actor lit, one not", 0, { 1.f, 0.f }, 2 },
		{ "both lit", 1, { 1.f, 1.f }, 1 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FShadowScene T;
		FShadowRecorder RI;
		T.Scene.Player->ShowFlags |= SHOW_Actors | SHOW_StaticMeshes;
		ALight* L = SpotLight(T.Scene);
		FSceneLight* E = T.Add(L);
		E->RecordFlags |= SLF_Kept;
		T.Visit.ViewFrustum = T.Seen;
		UMaterial* Paint = NewDrawObject<UDrawTestMaterial>();
		FDynamicActor* Records[2] = {};
		for (INT i = 0; i < 2; ++i)
		{
			AActor* A = T.Scene.AddActor(BoxMesh(8.f, { Paint }));
			// The actors stand at 0 and 50 to the side, both within the cone's 100 at this
			// distance and both away from the origin, so each of their draws is recorded.
			A->Location = FVector(100.f, 50.f * i, 0.f);
			Records[i] = T.Visit.NewRecord(A);
			Records[i]->Visible = 1;
			T.Visit.OpaqueActors.Push(Records[i]);
		}
		// None is near-sorted.
		T.Visit.OpaqueMarker = T.Visit.OpaqueActors.Ordered().front();
		// The unlit one is drawn after the lit one whatever its place in the list.
		Records[1]->Lights.SpotLights.push_back(E);
		if (C.SecondLit) Records[0]->Lights.SpotLights.push_back(E);
		FBspSectionDrawer Drawer;
		FScenePasses Passes(T.Visit, &RI, Drawer, 0);
		ASSERT_TRUE(appDrawFrameShadowBuffers(T.Visit, Passes, &RI, 0));
		std::vector<FLOAT> Darkness;
		// The same actors are also drawn in mode 1 as casters, before the receiver states are set,
		// so only the mode 2 draws are compared.
		for (const auto& D : RI.ActorDraws)
			if (D.RenderMode == 2) Darkness.push_back(D.Darkness);
		EXPECT_EQ(C.Darkness, Darkness);
		EXPECT_EQ(C.ReceiverStates, std::count(RI.Steps.begin(), RI.Steps.end(), std::string("receiver states")));
	}
}

TEST(ShadowLightViews, ASectionIsLitByALightThatReachesItUnlessItsZoneOrItsFlagsKeepTheLightOut)
{
	// Lit is the answer expected from the passes; the other switches set up the section, its zone
	// and the light.
	struct FCase { const char* Name; UBOOL Listed, ZoneExcludes, AllZones; DWORD SectionByte; UBOOL Lit; };
	// Being listed is required in every case. A light of every zone gets past the zone's exclusion
	// and the section's refusal, but it does not light a section that does not list it.
	const FCase Cases[] = {
		{ "listed among its lights", 1, 0, 0, 0, 1 },
		{ "not listed", 0, 0, 0, 0, 0 },
		{ "its zone shuts the light out", 1, 1, 0, 0, 0 },
		{ "a light of every zone", 1, 1, 1, 0, 1 },
		{ "the section refuses zone-bound lights", 1, 0, 0, BSPDRAW_NoZoneLights, 0 },
		{ "not listed, though of every zone", 0, 0, 1, 0, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FShadowScene T;
		FShadowRecorder RI;
		AddFacingSection(*T.Scene.Model);
		T.Scene.Model->Surfaces(0).SurfaceMask = C.SectionByte;
		ALight* L = SpotLight(T.Scene);
		L->bAffectsAllZones = C.AllZones;
		FSceneLight* E = T.Add(L);
		if (C.ZoneExcludes) T.Scene.Info->ExcludedLights.AddItem(L);
		// The lights are looked up by section number, so the list needs one entry for section 0
		// even when that entry stays empty.
		T.Visit.SectionLights.assign(1, FSectionLights());
		if (C.Listed) T.Visit.SectionLights[0].SpotLights.push_back(E);
		FSectionGroup G;
		G.Section = 0;
		FBspSectionDrawer Drawer;
		// Held as const because the question only reads the passes. Nothing is drawn, and a group
		// that carries just its section number is enough to ask it.
		const FScenePasses Passes(T.Visit, &RI, Drawer, 0);
		EXPECT_EQ(C.Lit, Passes.LitBy(G, *E));
	}
}
