// Volumetric sound objects: ring emitters kept round the listener on or
// inside the footprint, scatter emitters spawned near the listener inside it
// at a rate, both played straight through the sound engine or through
// propagation, all in the object's own frame.
#include "sound/SndPropagationVolumetric.h"

#include "SndPropagationZone.h"
#include "SndRandom.h"
#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndProject.h"
#include "sound/SndSound3D.h"
#include "sound/SndTimer.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

// Moves each volumetric object's emitters with the listener and answers the sound engine's
// callbacks about them. Init registers the callbacks and must come before any object is created;
// the objects then live in Layer(). Update reads the host's frame and places, turns them into the
// object's own frame, shifts the footprint, then runs the ring step and the scatter step. Emitters
// are known outside by the address of their FEmitterObject, so that record must not move while it
// plays. The public functions take the main sound lock, which guards all this state.
struct SNDVolumetricObject;

namespace
{
	constexpr float TWO_PI = 6.2831855f;
	// RingTarget keeps at most this many meetings of circle and edges, and warns once per search
	// when it drops some.
	constexpr size_t MAX_CROSSINGS = 64;

	struct FVec
	{
		float X = 0.f, Y = 0.f, Z = 0.f;
	};
	FVec Sub(const FVec& A, const FVec& B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }
	float Square2(float X, float Y) { return X * X + Y * Y; }

	// What the sound engine is given for an emitter: its world place and its object.
	struct FEmitterObject
	{
		float World[3] = {0.f, 0.f, 0.f};
		// Set when the emitter is made; the callbacks reach the object's host through it.
		SNDVolumetricObject* Owner = nullptr;
	};

	enum : int32_t
	{
		// Not placed yet, or silent since: the next placing jumps to its target instead of gliding
		// there.
		MODE_NEW = 0,
		// The emitter's spot on the circle round the listener lies inside the footprint and is
		// used as it is.
		MODE_INSIDE = 1,
		// That spot is outside and the edge is nearer than the ring radius: the emitter sits where
		// the circle meets the edge.
		MODE_RING = 2,
		// The edge is at least the ring radius away: the emitter sits on the edge itself.
		MODE_BOUNDARY = 3,
	};

	struct FRing
	{
		int32_t State = 0; // 0 silent, 1 playing, 2 turned down and left to end
		uint32_t Event = 0;
		int32_t Sound = -1;
		FVec Position;
		// The emitter's place on the circle round the listener; both stay 0 for a single emitter,
		// which then sits on the listener.
		float OffsetX = 0.f, OffsetY = 0.f;
		int32_t Mode = MODE_NEW;
		// Set once an inside emitter has caught up with its target; from then on it follows
		// without smoothing.
		bool Settled = false;
		FEmitterObject Object;
	};

	struct FScatter
	{
		int32_t State = 0; // 0 playing, 1 turned down after leaving the range
		int32_t Sound = -1;
		// Offset is measured from the object's position, so that a scatter emitter is carried
		// along when the object moves.
		FVec Position, Offset;
		FEmitterObject Object;
	};

	struct FPlayer;
}

struct SNDVolumetricObject
{
	intptr_t Host = 0;
	bool Propagated = false;
	SNDVolumetricCreation Settings{};
	std::vector<float> Local; // footprint, x y pairs
	// Local shifted by Position at each update; the geometry below reads this one.
	std::vector<float> Placed;
	// Position and Listener are in the object's own frame, while Velocity stays as the host gave
	// it.
	FVec Position, Listener, Velocity;
	float Factors[3] = {1.f, 1.f, 1.f};
	bool FactorsAsked = false;
	int32_t MicroValue = 1;
	SNDZone* Zone = nullptr;
	// Local to world (columns: x, y, z axes) and back.
	float ToWorld[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, ToLocal[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	float MeanInterval = 0.f;
	int32_t MaxSpawns = 0, Spawns = 0;
	// -2 means that no spawn is scheduled.
	float NextSpawn = -2.f;
	SndTimerHandle Timer = SND_C_NO_TIMER;
	// A list, because spawning or removing one emitter must not move the others: their addresses
	// are their handles.
	std::list<FScatter> Scatter;
	// Sized once at creation and not resized later, for the same reason.
	std::vector<FRing> Rings;
	bool UpdatedOnce = false, Override = false, RingOut = false, ScatterOut = false, Paused = false;
	float OverrideVolume = 0.f;
	int32_t OverrideFade = 0;
};

namespace
{
	struct FLayer
	{
		bool Initialised = false;
		SNDVolumetricInit Init{};
		int32_t PlainType = -1;
		SNDSourceType* SourceType = nullptr;
		// Held by pointer so that an object keeps its address, which is the host's handle, when
		// the vector grows.
		std::vector<std::unique_ptr<SNDVolumetricObject>> Objects;
	};
	FLayer& Layer()
	{
		static FLayer L;
		return L;
	}

	SNDVolumetricObject* Find(intptr_t Handle)
	{
		// The handle is only compared with the addresses of living objects, never followed, so a
		// handle to a destroyed object that matches none gives null.
		if (Handle == 0 || Handle == APSP_NO_VOLUMETRIC) return nullptr;
		for (const auto& O : Layer().Objects)
			if (reinterpret_cast<intptr_t>(O.get()) == Handle) return O.get();
		return nullptr;
	}

	SNDVolumetricObject* Checked(intptr_t Handle)
	{
		SNDVolumetricObject* O = Find(Handle);
		if (!O) SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid volumetric sound object.");
		return O;
	}

	// An emitter record the sound engine names, when it is still one of ours.
	FEmitterObject* EmitterOf(intptr_t Handle)
	{
		for (const auto& O : Layer().Objects)
		{
			for (FRing& R : O->Rings)
				if (reinterpret_cast<intptr_t>(&R.Object) == Handle) return &R.Object;
			for (FScatter& S : O->Scatter)
				if (reinterpret_cast<intptr_t>(&S.Object) == Handle) return &S.Object;
		}
		return nullptr;
	}

	// The six ways an object plays: straight through the sound engine or through propagation.
	int32_t Play(SNDVolumetricObject& O, FEmitterObject& E, uint32_t EditorId, int32_t First, int32_t Second)
	{
		SndEventHandle Event = SND_fn_hGetSoundEventHandleFromEditorId(EditorId);
		if (!Event) return -1;
		const intptr_t Handle = reinterpret_cast<intptr_t>(&E);
		// The result is a request id here and a sound id on the plain path; this code only
		// compares it with -1.
		if (O.Propagated) return APSP_lPlayEvent(Handle, Layer().SourceType, Event, 0, First, Second, 4095);
		return SND_fn_lSendSoundRequest(Handle, Layer().PlainType, Event, SND_C_NO_OBJECT, 0.f, First, Second, 4095);
	}
	void SetVolume(SNDVolumetricObject& O, FEmitterObject& E, float Volume, int32_t Fade)
	{
		const intptr_t Handle = reinterpret_cast<intptr_t>(&E);
		if (O.Propagated)
			APSP_vChangeObjectVolume(Handle, Layer().SourceType, Volume, static_cast<float>(Fade), 0);
		else
			SND_fn_vChangeSoundVolume(Handle, Layer().PlainType, Volume, static_cast<float>(Fade), 0);
	}
	bool Playing(SNDVolumetricObject& O, FEmitterObject& E)
	{
		const intptr_t Handle = reinterpret_cast<intptr_t>(&E);
		// Propagation can answer -1, which would count as true without the comparison.
		return O.Propagated ? APSP_bIsObjectPlaying(Handle, Layer().SourceType) == 1 : SND_fn_bIsObjectPlaying(Handle, Layer().PlainType);
	}
	void PauseEmitter(SNDVolumetricObject& O, FEmitterObject& E, bool Pause, float Fade, int32_t Curve)
	{
		const intptr_t Handle = reinterpret_cast<intptr_t>(&E);
		if (O.Propagated)
			Pause ? APSP_vPauseObject(Handle, Layer().SourceType, Fade, Curve) : APSP_vResumeObject(Handle, Layer().SourceType, Fade, Curve);
		else
			Pause ? SND_fn_vPauseSoundsOfObject(Handle, Layer().PlainType, Fade, Curve) : SND_fn_vResumeSoundsOfObject(Handle, Layer().PlainType, Fade, Curve);
	}
	void Stop(SNDVolumetricObject& O, FEmitterObject& E)
	{
		const intptr_t Handle = reinterpret_cast<intptr_t>(&E);
		if (O.Propagated)
			APSP_vStopObject(Handle, Layer().SourceType, 0.f, 0);
		else
			SND_fn_vStopSoundsOfObject(Handle, Layer().PlainType, 0.f, 0);
	}

	FVec Apply(const float M[3][3], const FVec& V)
	{
		return {M[0][0] * V.X + M[0][1] * V.Y + M[0][2] * V.Z, M[1][0] * V.X + M[1][1] * V.Y + M[1][2] * V.Z,
			M[2][0] * V.X + M[2][1] * V.Y + M[2][2] * V.Z};
	}
	FVec ToLocal(const SNDVolumetricObject& O, const float* W) { return Apply(O.ToLocal, {W[0], W[1], W[2]}); }

	// The frame from the host's two vectors; a frame that does not span space is the world's.
	void SetFrame(SNDVolumetricObject& O, const float* First, const float* Second)
	{
		// The host's first vector is the y axis and its second the x axis; z is their cross
		// product x by y, so (0, 1, 0) and (1, 0, 0) give z = (0, 0, 1).
		const FVec X = {Second[0], Second[1], Second[2]}, Y = {First[0], First[1], First[2]};
		const FVec Z = {X.Y * Y.Z - X.Z * Y.Y, X.Z * Y.X - X.X * Y.Z, X.X * Y.Y - X.Y * Y.X};
		const float W[3][3] = {{X.X, Y.X, Z.X}, {X.Y, Y.Y, Z.Y}, {X.Z, Y.Z, Z.Z}};
		const float Det = W[0][0] * (W[1][1] * W[2][2] - W[1][2] * W[2][1]) - W[0][1] * (W[1][0] * W[2][2] - W[1][2] * W[2][0]) +
			W[0][2] * (W[1][0] * W[2][1] - W[1][1] * W[2][0]);
		// Parallel or zero vectors give a zero determinant and cannot be inverted; both matrices
		// then stay as they were. Written as a negated test, it also stops a NaN.
		if (!(std::fabs(Det) > 1e-12f) || !std::isfinite(Det)) return;
		std::copy(&W[0][0], &W[0][0] + 9, &O.ToWorld[0][0]);
		for (int r = 0; r < 3; ++r)
			for (int c = 0; c < 3; ++c)
			{
				// The inverse by cofactors: element (r, c) is the cofactor of (c, r) over the determinant.
				const int R1 = (c + 1) % 3, R2 = (c + 2) % 3, C1 = (r + 1) % 3, C2 = (r + 2) % 3;
				// The wrapped indices bring the cofactor's sign with them, so no alternating sign
				// is needed: for r = 0, c = 1 this is W[2][1] * W[0][2] - W[2][2] * W[0][1].
				O.ToLocal[r][c] = (W[R1][C1] * W[R2][C2] - W[R1][C2] * W[R2][C1]) / Det;
			}
	}

	size_t Corners(const SNDVolumetricObject& O) { return O.Placed.size() / 2; }
	// The index wraps, so the last edge runs from the last corner back to the first. The modulo
	// needs at least one corner; creation asks for three.
	float PX(const SNDVolumetricObject& O, size_t i) { return O.Placed[2 * (i % Corners(O))]; }
	float PY(const SNDVolumetricObject& O, size_t i) { return O.Placed[2 * (i % Corners(O)) + 1]; }

	// Tests on which side of each edge the point lies; one common side means inside, for a convex
	// footprint of either winding. In the square (0,0) (2,0) (2,2) (0,2), point (1,1) gives -2
	// four times, while (3,1) gives -2 and then 2.
	bool Inside(const SNDVolumetricObject& O, float X, float Y)
	{
		int32_t Sign = 0;
		for (size_t i = 0; i < Corners(O); ++i)
		{
			const float V = (PY(O, i + 1) - PY(O, i)) * (X - PX(O, i)) + (Y - PY(O, i)) * (PX(O, i) - PX(O, i + 1));
			const int32_t S = SND_fn_lSign(V);
			if (Sign && S != Sign) return false;
			Sign = S;
		}
		return Sign != 0;
	}

	// The point of the footprint's edges nearest to (X, Y), the first on ties.
	void Nearest(const SNDVolumetricObject& O, float X, float Y, float& NX, float& NY)
	{
		float Best = -1.f;
		for (size_t i = 0; i < Corners(O); ++i)
		{
			const float AX = PX(O, i), AY = PY(O, i), DX = PX(O, i + 1) - AX, DY = PY(O, i + 1) - AY, L = Square2(DX, DY);
			// The nearest point on the edge's line, cut to the edge below: for (0,0) to (4,0) and
			// point (5,3), T is 1.25, becomes 1, and gives the corner (4,0). An edge without
			// length uses its start.
			float T = L > 0.f ? ((X - AX) * DX + (Y - AY) * DY) / L : 0.f;
			T = std::clamp(T, 0.f, 1.f);
			const float CX = AX + T * DX, CY = AY + T * DY, D = Square2(CX - X, CY - Y);
			if (Best < 0.f || D < Best) Best = D, NX = CX, NY = CY;
		}
	}

	// Outside Outer is out, inside Inner is in, and between them the last answer holds, so a
	// listener on the border does not flicker. With spheres of 20 and 15, one leaving goes out
	// past 20 and comes back in below 15.
	bool InRange(const SNDVolumetricObject& O, const SNDVolumetricRange& Outer, const SNDVolumetricRange& Inner, bool WasOut)
	{
		const FVec D = Sub(O.Position, O.Listener);
		switch (O.Settings.Shape)
		{
		case SND_VOLUMETRIC_SPHERE:
		{
			const float Q = D.X * D.X + D.Y * D.Y + D.Z * D.Z;
			if (Q > Outer.Size[0] * Outer.Size[0]) return false;
			if (Q < Inner.Size[0] * Inner.Size[0]) return true;
			return !WasOut;
		}
		case SND_VOLUMETRIC_BOX:
		{
			const float A[3] = {std::fabs(D.X), std::fabs(D.Y), std::fabs(D.Z)};
			bool Beyond = false, Within = true;
			// Sizes are full widths, hence the halves: a width of 40 reaches 20 each way. One axis
			// beyond is enough to be out, but coming back in needs all three within.
			for (int k = 0; k < 3; ++k) Beyond = Beyond || A[k] > Outer.Size[k] * 0.5f, Within = Within && A[k] < Inner.Size[k] * 0.5f;
			if (Beyond) return false;
			if (Within) return true;
			return !WasOut;
		}
		case SND_VOLUMETRIC_ALWAYS: return true;
		default: return !WasOut;
		}
	}

	void SoundPosition(SNDVolumetricObject& O, FEmitterObject& E, const FVec& Local)
	{
		const FVec W = Apply(O.ToWorld, Local);
		E.World[0] = W.X, E.World[1] = W.Y, E.World[2] = W.Z;
		// A propagated emitter's place is handed to the host to be changed in place, with the same
		// array as input and output.
		if (O.Propagated && Layer().Init.Host.Store) Layer().Init.Host.Store(E.World, E.World);
	}

	// Where emitter K of the ring goes for the listener L.
	FVec RingTarget(SNDVolumetricObject& O, FRing& R, size_t K, int32_t& Mode)
	{
		const float LX = O.Listener.X, LY = O.Listener.Y, Radius = O.Settings.RingRadius;
		float NX = LX, NY = LY;
		Nearest(O, LX, LY, NX, NY);
		FVec Target = {LX + R.OffsetX, LY + R.OffsetY, 0.f};
		if (Inside(O, Target.X, Target.Y))
			Mode = MODE_INSIDE;
		else
		{
			// The guide ray from the listener towards the nearest edge point, turned by half the spread.
			const float Turn = (K % 2 ? 0.5f : -0.5f) * O.Settings.Spread;
			const float GX = NX - LX, GY = NY - LY;
			const float DX = GX * std::cos(Turn) - GY * std::sin(Turn), DY = GX * std::sin(Turn) + GY * std::cos(Turn);
			// The ray starts at the emitter's own spot, not at the listener, which keeps the
			// emitters apart on the edge.
			const float SX = Target.X, SY = Target.Y;
			float Best = -1.f, BX = 0.f, BY = 0.f;
			for (size_t i = 0; i < Corners(O); ++i)
			{
				const float AX = PX(O, i), AY = PY(O, i), EX = PX(O, i + 1) - AX, EY = PY(O, i + 1) - AY;
				const float Den = SndCross(DX, DY, EX, EY);
				// Parallel to the edge, or no direction at all: there is no single crossing.
				if (Den == 0.f) continue;
				const float U = SndCross(AX - SX, AY - SY, DX, DY) / Den; // along the edge
				// Only the place along the edge is limited. The ray counts as a line in both
				// directions, and the crossing nearest its start wins.
				if (U < 0.f || U > 1.f) continue;
				const float CX = AX + U * EX, CY = AY + U * EY, Q = Square2(CX - SX, CY - SY);
				if (Best < 0.f || Q < Best) Best = Q, BX = CX, BY = CY;
			}
			if (Best < 0.f)
			{
				// No crossing: the corner nearest to the ray's line.
				const float L = std::sqrt(Square2(DX, DY));
				for (size_t i = 0; i < Corners(O); ++i)
				{
					// The cross product over the length is the corner's distance from the line. A
					// listener exactly on the edge leaves no direction, so the plain squared
					// distance is used instead of dividing by zero.
					const float Q = L > 0.f ? std::fabs(SndCross(DX, DY, PX(O, i) - SX, PY(O, i) - SY)) / L : Square2(PX(O, i) - SX, PY(O, i) - SY);
					if (Best < 0.f || Q < Best) Best = Q, BX = PX(O, i), BY = PY(O, i);
				}
			}
			// Measured from the listener. With a radius of 5, an edge point 8 away is used as it
			// is, while one 3 away leads to the circle below.
			if (Square2(LX - BX, LY - BY) >= Radius * Radius)
			{
				Mode = MODE_BOUNDARY;
				Target.X = BX, Target.Y = BY;
			}
			else
			{
				Mode = MODE_RING;
				// Where the circle round the listener meets the edges, the one nearest the emitter.
				std::vector<std::pair<float, float>> Met;
				bool Reported = false;
				for (size_t i = 0; i < Corners(O); ++i)
				{
					const float AX = PX(O, i) - LX, AY = PY(O, i) - LY, EX = PX(O, i + 1) - PX(O, i), EY = PY(O, i + 1) - PY(O, i);
					// Terms of the quadratic for the edge parameter where the distance to the
					// listener equals the radius. Listener (0,0), radius 5, edge (3,-10) to
					// (3,10): A = 400, B = -400, C = 84, so t is 0.3 and 0.7, at (3,-4) and (3,4).
					const float A = Square2(EX, EY), B = 2.f * (AX * EX + AY * EY), C = Square2(AX, AY) - Radius * Radius;
					const float Disc = B * B - 4.f * A * C;
					if (A == 0.f || Disc < 0.f) continue;
					const float Root = std::sqrt(Disc);
					const float Ts[2] = {(-B - Root) / (2.f * A), (-B + Root) / (2.f * A)};
					// A zero discriminant is a touching point, kept once instead of twice.
					for (int t = 0; t < (Disc == 0.f ? 1 : 2); ++t)
					{
						if (Ts[t] < 0.f || Ts[t] > 1.f) continue;
						if (Met.size() == MAX_CROSSINGS)
						{
							if (!Reported) SND_fn_vDisplayError(SND_ERR_WARNING, "Could not return all found intersections");
							Reported = true;
							continue;
						}
						Met.push_back({PX(O, i) + Ts[t] * EX, PY(O, i) + Ts[t] * EY});
					}
				}
				Target.X = Target.Y = 0.f;
				float Near = -1.f;
				for (const auto& P : Met)
				{
					// Measured from where the emitter is now, so that it slides along the edge
					// instead of leaping to another crossing.
					const float Q = Square2(P.first - R.Position.X, P.second - R.Position.Y);
					if (Near < 0.f || Q < Near) Near = Q, Target.X = P.first, Target.Y = P.second;
				}
			}
		}
		// Follows the listener's height within the object's: at 10 with a height of 4, a listener
		// at 15 gives 12.
		Target.Z = std::clamp(O.Listener.Z, O.Position.Z - O.Settings.Height * 0.5f, O.Position.Z + O.Settings.Height * 0.5f);
		return Target;
	}

	void PlaceRing(SNDVolumetricObject& O, FRing& R, size_t K)
	{
		int32_t Mode = MODE_NEW;
		const FVec Target = RingTarget(O, R, K, Mode);
		// A first placing has no earlier spot to glide from, so the target is taken as it is.
		if (R.Mode == MODE_NEW)
		{
			R.Position = Target;
			R.Settled = Mode == MODE_INSIDE;
		}
		else
		{
			// On an edge the target can jump as the listener moves, so such an emitter is smoothed
			// each time; a change of mode starts the glide anew.
			if (Mode != R.Mode || Mode == MODE_RING || Mode == MODE_BOUNDARY) R.Settled = false;
			if (R.Settled)
				R.Position = Target;
			else
			{
				const float S = O.Settings.Smoothing;
				// Covers a fixed share of the way per update, whatever time has passed: with 0.25
				// and a target of 8, an emitter at 0 goes to 2, 3.5, 4.625.
				R.Position = {R.Position.X * (1.f - S) + Target.X * S, R.Position.Y * (1.f - S) + Target.Y * S, R.Position.Z * (1.f - S) + Target.Z * S};
				const FVec D = Sub(R.Position, Target);
				// The share alone would creep up to the target without arriving. This last jump is
				// what lets the exact comparison below come true.
				if (std::fabs(D.X) < 0.01f && std::fabs(D.Y) < 0.01f && std::fabs(D.Z) < 0.01f) R.Position = Target;
				if (Mode == MODE_INSIDE && R.Position.X == Target.X && R.Position.Y == Target.Y && R.Position.Z == Target.Z) R.Settled = true;
			}
		}
		// Stored last, because the tests above need the mode of the previous placing.
		R.Mode = Mode;
		SoundPosition(O, R.Object, R.Position);
	}

	void RingNormalStep(SNDVolumetricObject& O, bool DuringOverride)
	{
		// First and Second are the two parameters of a play that starts from silence. When a fade
		// is lifted they carry its volume, cut to an integer, and its fade.
		const int32_t First = DuringOverride ? static_cast<int32_t>(O.OverrideVolume)
											 : (O.Settings.Shape == SND_VOLUMETRIC_ALWAYS ? 0 : O.Settings.RingPlay[0]);
		const int32_t Second = DuringOverride ? O.OverrideFade : O.Settings.RingPlay[1];
		for (size_t k = 0; k < O.Rings.size(); ++k)
		{
			FRing& R = O.Rings[k];
			PlaceRing(O, R, k);
			// The sound ended by itself: it is started again with zero parameters, without the
			// starting ones. A failed play falls to state 0 and is tried again at the next step.
			if (R.State == 1 && !Playing(O, R.Object))
			{
				R.Sound = Play(O, R.Object, R.Event, 0, 0);
				R.State = R.Sound != -1 ? 1 : 0;
				continue;
			}
			// Back in range while the turned down sound still runs: it is silenced and forgotten,
			// and the state 0 test below starts a new play in this same step.
			if (R.State == 2)
			{
				SetVolume(O, R.Object, 0.f, 0);
				R.Sound = -1, R.State = 0;
			}
			if (R.State == 0)
			{
				R.Sound = Play(O, R.Object, R.Event, First, Second);
				if (R.Sound != -1) R.State = 1;
			}
		}
	}

	void RingOutStep(SNDVolumetricObject& O, bool DuringOverride)
	{
		float Volume = O.Settings.Shape == SND_VOLUMETRIC_ALWAYS ? 0.f : O.Settings.RingOutVolume;
		int32_t Fade = O.Settings.Shape == SND_VOLUMETRIC_ALWAYS ? 0 : O.Settings.RingOutFade;
		if (DuringOverride) Volume = O.OverrideVolume, Fade = O.OverrideFade;
		for (size_t k = 0; k < O.Rings.size(); ++k)
		{
			FRing& R = O.Rings[k];
			if (R.State == 1)
			{
				// Above zero the sound is turned down and plays on in state 2; at zero it is
				// silenced and dropped at once.
				if (Volume > 0.f)
				{
					PlaceRing(O, R, k);
					SetVolume(O, R.Object, Volume, Fade);
					R.State = 2;
				}
				else
				{
					SetVolume(O, R.Object, 0.f, 0);
					// Back to MODE_NEW, so that a later play starts at its target instead of
					// gliding in from this old place.
					R.Sound = -1, R.State = 0, R.Mode = MODE_NEW;
				}
			}
			else if (R.State == 2)
			{
				if (Playing(O, R.Object))
					PlaceRing(O, R, k);
				else
					R.Sound = -1, R.State = 0, R.Mode = MODE_NEW;
			}
		}
	}

	void RingStep(SNDVolumetricObject& O, bool DuringOverride)
	{
		// Worked out even under an override, so that the in or out memory is current when the
		// override is lifted.
		O.RingOut = !InRange(O, O.Settings.RingOuter, O.Settings.RingInner, O.RingOut);
		if (O.Override || O.RingOut)
			RingOutStep(O, DuringOverride);
		else
			RingNormalStep(O, DuringOverride);
	}

	float Uniform() { return static_cast<float>(SndRandomNext()) / 32767.f; }

	void Spawn(SNDVolumetricObject& O)
	{
		float CX = O.Listener.X, CY = O.Listener.Y;
		// A listener outside the footprint gets emitters round the nearest edge point instead.
		if (!Inside(O, CX, CY)) Nearest(O, O.Listener.X, O.Listener.Y, CX, CY);
		// A distance between the two limits: for 5 and 15, a draw of 0.5 gives 10.
		const float R = O.Settings.ScatterMin + Uniform() * (O.Settings.ScatterMax - O.Settings.ScatterMin);
		const float Angle = Uniform() * TWO_PI;
		float X = CX + R * std::cos(Angle), Y = CY + R * std::sin(Angle);
		// Nearest takes its point by value, so X and Y can be both input and output.
		if (!Inside(O, X, Y)) Nearest(O, X, Y, X, Y);
		const float Z = std::clamp((Uniform() - 0.5f) * O.Settings.Height + O.Position.Z, O.Position.Z - O.Settings.Height * 0.5f,
			O.Position.Z + O.Settings.Height * 0.5f);
		// The record goes into the list before the play, because its address is the handle and the
		// callbacks look it up there. A failed play takes it out again uncounted.
		O.Scatter.emplace_back();
		FScatter& S = O.Scatter.back();
		S.Object.Owner = &O;
		S.Position = {X, Y, Z};
		S.Offset = Sub(S.Position, O.Position);
		SoundPosition(O, S.Object, S.Position);
		S.Sound = Play(O, S.Object, O.Settings.ScatterEvent, 0, 0);
		if (S.Sound == -1)
			O.Scatter.pop_back();
		else
			++O.Spawns;
	}

	void ScatterSchedule(SNDVolumetricObject& O)
	{
		// At the limit nothing is spawned. Going above it takes a lowered limit; then the oldest
		// emitters are stopped, each giving back its count.
		if (static_cast<int32_t>(O.Scatter.size()) >= O.Settings.ScatterMaxLive)
		{
			while (static_cast<int32_t>(O.Scatter.size()) > O.Settings.ScatterMaxLive)
			{
				Stop(O, O.Scatter.front().Object);
				O.Scatter.pop_front();
				if (O.Spawns > 0) --O.Spawns;
			}
			return;
		}
		const float T = SND_fn_fGetCurrentTime(O.Timer);
		if (O.Spawns < O.MaxSpawns && O.NextSpawn != -2.f)
		{
			if (T < O.NextSpawn) return;
			Spawn(O);
		}
		// Spawns are counted over windows of ten seconds, and a new window begins here.
		if (T >= 10.f) O.Spawns = 0;
		if (O.Spawns < O.MaxSpawns)
		{
			// Each spawn gets a random moment within its own slot. At a rate of 2 the interval is
			// 0.5, so after three spawns the next falls between 1.5 and 2 seconds.
			O.NextSpawn = O.MeanInterval * (static_cast<float>(O.Spawns) + Uniform());
			// With no spawn counted yet, the slots are measured from now.
			if (O.Spawns == 0) SND_fn_vResetTimer(O.Timer);
		}
	}

	void ScatterOutStep(SNDVolumetricObject& O)
	{
		// Forgets the schedule, so that a returning listener starts a new window.
		O.Spawns = 0;
		SND_fn_vResetTimer(O.Timer);
		O.NextSpawn = -2.f;
		for (auto It = O.Scatter.begin(); It != O.Scatter.end();)
		{
			// Already turned down; it is left to end by itself, and Update removes it once silent.
			if (It->State != 0)
			{
				++It;
				continue;
			}
			if (O.Settings.ScatterOutVolume > 0.f)
			{
				SetVolume(O, It->Object, O.Settings.ScatterOutVolume, O.Settings.ScatterOutFade);
				It->State = 1;
				++It;
			}
			else
			{
				Stop(O, It->Object);
				It = O.Scatter.erase(It);
			}
		}
	}

	void Update(SNDVolumetricObject& O, const float* ListenerWorld)
	{
		const SNDVolumetricHost& H = Layer().Init.Host;
		if (H.Frame)
		{
			// The world's own axes, in case the host leaves the vectors untouched.
			float First[3] = {0.f, 1.f, 0.f}, Second[3] = {1.f, 0.f, 0.f};
			H.Frame(O.Host, First, Second);
			SetFrame(O, First, Second);
		}
		// The frame has to be set first, as it turns both the listener and the object's position
		// into local ones.
		O.Listener = ToLocal(O, ListenerWorld);
		float World[3] = {0.f, 0.f, 0.f};
		if (H.Position) H.Position(O.Host, World);
		O.Position = ToLocal(O, World);
		float V[3] = {0.f, 0.f, 0.f};
		if (H.Velocity) H.Velocity(O.Host, V);
		O.Velocity = {V[0], V[1], V[2]};
		O.MicroValue = H.MicroValue ? H.MicroValue(O.Host) : 1;
		O.Zone = H.Zone ? H.Zone(O.Host) : nullptr;
		// The host is asked for the factors again at the first need after this.
		O.FactorsAsked = false;
		for (size_t i = 0; i < Corners(O); ++i)
			O.Placed[2 * i] = O.Local[2 * i] + O.Position.X, O.Placed[2 * i + 1] = O.Local[2 * i + 1] + O.Position.Y;
		for (FScatter& S : O.Scatter)
		{
			S.Position = {S.Offset.X + O.Position.X, S.Offset.Y + O.Position.Y, S.Offset.Z + O.Position.Z};
			SoundPosition(O, S.Object, S.Position);
		}
		// A paused object still has its places refreshed above, but no emitter is started, turned
		// down or moved round the listener.
		if (!O.Paused) RingStep(O, false);
		O.UpdatedOnce = true;
		if (O.Paused) return;
		// Ended emitters go first, or they would count against the live limit in ScatterSchedule.
		O.Scatter.remove_if([&O](FScatter& S) { return !Playing(O, S.Object); });
		O.ScatterOut = !InRange(O, O.Settings.ScatterOuter, O.Settings.ScatterInner, O.ScatterOut);
		if (O.ScatterOut)
			ScatterOutStep(O);
		else
			ScatterSchedule(O);
	}

	void ListenerWorld(float* Out)
	{
		Out[0] = Out[1] = Out[2] = 0.f;
		if (Layer().Init.Listener) Layer().Init.Listener(Out);
	}

	void Destroy(SNDVolumetricObject* O)
	{
		auto& List = Layer().Objects;
		const auto Found = std::find_if(List.begin(), List.end(), [O](const auto& P) { return P.get() == O; });
		if (Found == List.end()) return;
		// Stopped before the erase, which frees the records whose addresses the sounds play on; O
		// is gone after it.
		for (FRing& R : O->Rings) Stop(*O, R.Object);
		for (FScatter& S : O->Scatter) Stop(*O, S.Object);
		SND_fn_vDestroyTimer(O->Timer);
		List.erase(Found);
	}

	void PauseOrResume(SNDVolumetricObject& O, bool Pause, float Fade, int32_t Curve, const float* Listener)
	{
		if (O.Paused == Pause) return;
		// Set before Update, which reads it: on a pause only the places are refreshed, on a resume
		// the ring and scatter steps run again while the timer still stands.
		O.Paused = Pause;
		if (Pause) SND_fn_vPauseTimer(O.Timer);
		Update(O, Listener);
		if (!Pause) SND_fn_vResumeTimer(O.Timer);
		for (FRing& R : O.Rings) PauseEmitter(O, R.Object, Pause, Fade, Curve);
		for (FScatter& S : O.Scatter) PauseEmitter(O, S.Object, Pause, Fade, Curve);
	}

	// The sound engine's questions about an emitter.
	SNDVolumetricObject* OwnerOf(intptr_t Handle)
	{
		// A handle that matches no emitter gives null here, and the callbacks below then answer
		// zeros, or ones for factors and the micro value.
		FEmitterObject* E = EmitterOf(Handle);
		return E ? E->Owner : nullptr;
	}
	void EmitterPosition(intptr_t Handle, float* Out)
	{
		const FEmitterObject* E = EmitterOf(Handle);
		Out[0] = E ? E->World[0] : 0.f, Out[1] = E ? E->World[1] : 0.f, Out[2] = E ? E->World[2] : 0.f;
	}
	void EmitterVelocity(intptr_t Handle, float* Out)
	{
		const SNDVolumetricObject* O = OwnerOf(Handle);
		Out[0] = O ? O->Velocity.X : 0.f, Out[1] = O ? O->Velocity.Y : 0.f, Out[2] = O ? O->Velocity.Z : 0.f;
	}
	void EmitterFactors(intptr_t Handle, float* Out)
	{
		Out[0] = Out[1] = Out[2] = 1.f;
		SNDVolumetricObject* O = OwnerOf(Handle);
		if (!O) return;
		// Asked of the host once an update, when first needed.
		if (!O->FactorsAsked && Layer().Init.Host.Factors) Layer().Init.Host.Factors(O->Host, O->Factors);
		O->FactorsAsked = true;
		std::copy(O->Factors, O->Factors + 3, Out);
	}
	int32_t EmitterGameValue(intptr_t Handle, int32_t Index)
	{
		const SNDVolumetricObject* O = OwnerOf(Handle);
		return O && Layer().Init.Host.GameValue ? Layer().Init.Host.GameValue(O->Host, Index) : 0;
	}
	int32_t EmitterMultiLayer(intptr_t Handle, int32_t LayerIndex, int32_t Kind)
	{
		const SNDVolumetricObject* O = OwnerOf(Handle);
		return O && Layer().Init.Host.MultiLayer ? Layer().Init.Host.MultiLayer(O->Host, LayerIndex, Kind) : 0;
	}
	int32_t EmitterEnvironment(intptr_t Handle, SndOcclusionBlock* Block)
	{
		const SNDVolumetricObject* O = OwnerOf(Handle);
		return O && Layer().Init.Host.Environment ? Layer().Init.Host.Environment(O->Host, Block) : 0;
	}
	int32_t EmitterMicroValue(intptr_t Handle, intptr_t)
	{
		const SNDVolumetricObject* O = OwnerOf(Handle);
		return O ? O->MicroValue : 1;
	}
	int32_t EmitterMicroValueOfSource(intptr_t Handle, intptr_t Micro) { return EmitterMicroValue(Handle, Micro); }
	void SourcePosition(intptr_t Handle, float* Out, SNDZone** Zone)
	{
		// The zone belongs to the object, not to the single emitter. When it is null, propagation
		// refuses the place and keeps the last one.
		EmitterPosition(Handle, Out);
		const SNDVolumetricObject* O = OwnerOf(Handle);
		*Zone = O ? O->Zone : nullptr;
	}
	void SourcePlace(intptr_t Handle, float X, float Y, float Height, SNDZone* Zone, float* Out)
	{
		FEmitterObject* E = EmitterOf(Handle);
		const float Virtual[3] = {X, Y, Height};
		// Propagation gives the place where the sound seems to come from in its own terms; the
		// host may turn that into a world place, else it is used as it is.
		if (E && Layer().Init.Host.Place)
			Layer().Init.Host.Place(E->World, Zone, Virtual, Out);
		else
			std::copy(Virtual, Virtual + 3, Out);
	}
}

int32_t APSP_bInitSoundPropagation(const SNDVolumetricInit* Init)
{
	SndMainLock Main("PROPAG", __LINE__);
	FLayer& L = Layer();
	// A second call changes nothing and also answers 1.
	if (L.Initialised || !Init) return 1;
	L.Init = *Init;
	if (Init->Propagated)
	{
		SNDSourceTypeCallbacks C = {};
		C.Position = SourcePosition;
		C.Velocity = EmitterVelocity;
		C.ExtraFactors = EmitterFactors;
		C.GameValue = EmitterGameValue;
		C.MultiLayer = EmitterMultiLayer;
		C.MicroValue = EmitterMicroValueOfSource;
		C.Place = SourcePlace;
		// May be null when there is no propagation manager; creation then refuses propagated
		// objects.
		L.SourceType = APSP_hRegisterSourceType(&C);
	}
	SndTypeCallbacks T = {};
	T.Position = EmitterPosition;
	T.Velocity = EmitterVelocity;
	T.ExtraFactors = EmitterFactors;
	T.GameValue = EmitterGameValue;
	T.MultiLayer = EmitterMultiLayer;
	// Set only when the host has such a callback, unlike the others, which answer a neutral value
	// without one.
	if (Init->Host.Environment) T.Environment = EmitterEnvironment;
	T.MicroValue = EmitterMicroValue;
	L.PlainType = SND_fn_lCreateSoundObjectType(&T, Init->VolumeLine);
	L.Initialised = true;
	return 1;
}

intptr_t APSP_hCreateVolumetricSoundObject(const SNDVolumetricCreation* C, intptr_t Host)
{
	SndMainLock Main("PROPAG", __LINE__);
	FLayer& L = Layer();
	// The record's counts and pointers come from the host: a footprint needs three
	// corners, ring emitters their events, and the rate a finite value.
	const bool Valid = L.Initialised && C && C->PointCount >= 3 && C->PointCount <= 4096 && C->Points && C->RingCount >= 0 &&
		C->RingCount <= 64 && (C->RingCount == 0 || C->RingEvents) && std::isfinite(C->ScatterRate) && C->ScatterRate >= 0.f &&
		C->ScatterRate <= 1000.f && std::isfinite(C->Smoothing) && std::isfinite(C->Height) && std::isfinite(C->RingRadius) &&
		(!C->Propagated || L.SourceType);
	if (!Valid)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Error while initializing Volumetric Object.");
		return APSP_NO_VOLUMETRIC;
	}
	// The points are read only now that their count and pointer have passed.
	for (int32_t i = 0; i < 2 * C->PointCount; ++i)
		if (!std::isfinite(C->Points[i]))
		{
			SND_fn_vDisplayError(SND_ERR_WARNING, "Error while initializing Volumetric Object.");
			return APSP_NO_VOLUMETRIC;
		}
	auto Made = std::make_unique<SNDVolumetricObject>();
	SNDVolumetricObject& O = *Made;
	O.Host = Host;
	O.Propagated = C->Propagated != 0;
	O.Settings = *C;
	// The corners and events are copied below, so the host's arrays are needed only during this
	// call and the pointers are not kept.
	O.Settings.Points = nullptr, O.Settings.RingEvents = nullptr;
	// Scatter emitters start no nearer than the ring.
	O.Settings.ScatterMin = std::max(C->ScatterMin, C->RingRadius);
	O.Local.assign(C->Points, C->Points + 2 * C->PointCount);
	O.Placed = O.Local;
	O.MeanInterval = C->ScatterRate > 0.f ? 1.f / C->ScatterRate : 0.f;
	// Ten seconds' worth of spawns: a rate of 2.5 gives 25 with an interval of 0.4. A rate below
	// 0.1 gives 0 and spawns nothing.
	O.MaxSpawns = static_cast<int32_t>(C->ScatterRate * 10.f);
	O.Timer = SND_fn_lCreateTimer();
	O.Rings.resize(static_cast<size_t>(C->RingCount));
	for (int32_t k = 0; k < C->RingCount; ++k)
	{
		FRing& R = O.Rings[static_cast<size_t>(k)];
		R.Event = C->RingEvents[k];
		R.Object.Owner = &O;
		if (C->RingCount > 1)
		{
			// Spread evenly over the circle: of four emitters, number 1 stands a quarter turn on,
			// at (0, radius).
			const float A = TWO_PI * static_cast<float>(k) / static_cast<float>(C->RingCount);
			R.OffsetX = std::cos(A) * C->RingRadius, R.OffsetY = std::sin(A) * C->RingRadius;
		}
	}
	// Listed before the first update, since that may play at once and the callbacks search the
	// list. O stays valid, as only the pointer moves.
	L.Objects.push_back(std::move(Made));
	float Listener[3];
	ListenerWorld(Listener);
	Update(O, Listener);
	return reinterpret_cast<intptr_t>(&O);
}

void APSP_vDestroyVolumetricSoundObject(intptr_t Object)
{
	SndMainLock Main("PROPAG", __LINE__);
	if (SNDVolumetricObject* O = Checked(Object)) Destroy(O);
}

void APSP_vDestroyAllVolumetricSoundObjects()
{
	SndMainLock Main("PROPAG", __LINE__);
	FLayer& L = Layer();
	if (!L.Initialised) return;
	while (!L.Objects.empty()) Destroy(L.Objects.back().get());
	// The kind goes after the objects, whose emitters are stopped through it.
	if (L.SourceType) APSP_vUnregisterSourceType(L.SourceType);
	L.SourceType = nullptr;
	L.Initialised = false;
}

void APSP_vUpdateVolumetricSoundObjects()
{
	SndMainLock Main("PROPAG", __LINE__);
	float Listener[3];
	// Read once, so that all objects are updated for the same listener.
	ListenerWorld(Listener);
	for (const auto& O : Layer().Objects) Update(*O, Listener);
}

void APSP_vPauseVolumetricSoundObjects(float Fade, int32_t Curve)
{
	SndMainLock Main("PROPAG", __LINE__);
	float Listener[3];
	ListenerWorld(Listener);
	for (const auto& O : Layer().Objects) PauseOrResume(*O, true, Fade, Curve, Listener);
}

void APSP_vResumeVolumetricSoundObjects(float Fade, int32_t Curve)
{
	SndMainLock Main("PROPAG", __LINE__);
	float Listener[3];
	ListenerWorld(Listener);
	for (const auto& O : Layer().Objects) PauseOrResume(*O, false, Fade, Curve, Listener);
}

void APSP_vPauseVolumetricSoundObject(intptr_t Object, float Fade, int32_t Curve)
{
	SndMainLock Main("PROPAG", __LINE__);
	float Listener[3];
	ListenerWorld(Listener);
	if (SNDVolumetricObject* O = Checked(Object)) PauseOrResume(*O, true, Fade, Curve, Listener);
}

void APSP_vResumeVolumetricSoundObject(intptr_t Object, float Fade, int32_t Curve)
{
	SndMainLock Main("PROPAG", __LINE__);
	float Listener[3];
	ListenerWorld(Listener);
	if (SNDVolumetricObject* O = Checked(Object)) PauseOrResume(*O, false, Fade, Curve, Listener);
}

int32_t APSP_bSetVolumetricEmission(intptr_t Object, const SNDVolumetricEmission* E)
{
	SndMainLock Main("PROPAG", __LINE__);
	SNDVolumetricObject* O = Checked(Object);
	// A refused record leaves the object's settings untouched.
	if (!O || !E || !std::isfinite(E->Rate) || E->Rate < 0.f || E->Rate > 1000.f || !std::isfinite(E->Smoothing)) return 0;
	O->Settings.ScatterMaxLive = E->MaxLive;
	O->Settings.ScatterRate = E->Rate;
	O->Settings.Smoothing = E->Smoothing;
	O->MaxSpawns = static_cast<int32_t>(E->Rate * 10.f);
	O->MeanInterval = E->Rate > 0.f ? 1.f / E->Rate : 0.f;
	// The old schedule was built on the old interval, so it starts anew. Live emitters stay;
	// ScatterSchedule trims them if the new limit is lower.
	O->Spawns = 0;
	SND_fn_vResetTimer(O->Timer);
	O->NextSpawn = -2.f;
	return 1;
}

namespace
{
	void SetOverride(intptr_t Object, float Volume, int32_t Fade, bool On)
	{
		SndMainLock Main("PROPAG", __LINE__);
		SNDVolumetricObject* O = Checked(Object);
		if (!O) return;
		O->OverrideVolume = Volume, O->OverrideFade = Fade, O->Override = On;
		// While the object is paused only the values are kept, and the ring step waits for the
		// resume. An override acts on the ring emitters; the scatter steps do not read it.
		O->UpdatedOnce = false;
		if (!O->Paused) RingStep(*O, true);
		O->UpdatedOnce = true;
	}
}

void APSP_vFadeVolumetricSoundObject(intptr_t Object, float Volume, int32_t Fade) { SetOverride(Object, Volume, Fade, true); }
void APSP_vUnfadeVolumetricSoundObject(intptr_t Object, float Volume, int32_t Fade) { SetOverride(Object, Volume, Fade, false); }

bool SndVolumetricState(intptr_t Object, SNDVolumetricState& Out)
{
	SndMainLock Main("PROPAG", __LINE__);
	// Find instead of Checked, so asking about an object that is gone gives false without a
	// warning.
	const SNDVolumetricObject* O = Find(Object);
	if (!O) return false;
	Out = SNDVolumetricState();
	Out.Rings = static_cast<int32_t>(O->Rings.size());
	// Details are given for the first four ring emitters only, while Out.Rings holds the full
	// count.
	for (size_t k = 0; k < O->Rings.size() && k < 4; ++k)
	{
		const FRing& R = O->Rings[k];
		Out.RingState[k] = R.State, Out.RingMode[k] = R.Mode;
		Out.RingPosition[k][0] = R.Position.X, Out.RingPosition[k][1] = R.Position.Y, Out.RingPosition[k][2] = R.Position.Z;
	}
	Out.Scatter = static_cast<int32_t>(O->Scatter.size());
	Out.RingOut = O->RingOut, Out.ScatterOut = O->ScatterOut, Out.Paused = O->Paused;
	return true;
}
