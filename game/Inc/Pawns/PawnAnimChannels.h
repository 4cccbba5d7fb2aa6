// The character's animation channels: which channel holds which layer, and
// the channel operations the locomotion, idle and head code share (fades,
// blended plays, cross-fades with a partner channel, animation lengths).
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Names.h"

class USkeletalMeshInstance;

// The channel map every character uses.
enum EPawnAnimChannel : INT
{
	PAC_Base = 0,
	PAC_IdleLayer = 1,
	PAC_BasePartner = 2,
	PAC_IdlePartner = 3,
	PAC_RunLayer = 4,
	PAC_RunPartner = 5,
	PAC_Action = 6,
	PAC_Recovery = 7,
	PAC_Fidget = 9,
	PAC_HeadLowerA = 11,
	PAC_HeadUpperA = 12,
	PAC_HeadLowerB = 13,
	PAC_HeadUpperB = 14,
	PAC_Overlay = 15,
	// The head and upper body turned toward a look point (the twist, the transitions' head turns).
	PAC_HeadTurn = 17,
	PAC_NpcLayer = 18,
	// The two channels of the facial expression an emotion shows.
	PAC_EmotionA = 20,
	PAC_EmotionB = 21,
};

// The cycles of a directional blend.
struct FDirectionalAnimSet
{
	FName Forward, Backward, Left, Right, Extra;
};

// A head-tracking pose asked for: held on one of the two head pairs, faded in
// over FadeTime (the standing pair 11/12 with bStandingPair, else 13/14).
struct FHeadTrackingRequest
{
	FName Anim;
	FLOAT Alpha = 1.f;
	FLOAT FadeTime = 0.5f;
	UBOOL bStandingPair = 0;
};

// Below this a partner channel's weight no longer counts as a running cross-fade.
constexpr FLOAT PAWN_CROSSFADE_EPSILON = 0.0001f;

// The operations on one instance; every call on a channel the instance
// cannot hold changes nothing and answers the neutral value.
class FPawnAnimChannels
{
public:
	explicit FPawnAnimChannels(USkeletalMeshInstance* InInstance) : Instance(InInstance) {}

	FName Sequence(INT Channel) const;
	FLOAT Alpha(INT Channel) const;
	FLOAT FadeTarget(INT Channel) const;
	FLOAT FadeLeft(INT Channel) const;
	FLOAT Frame(INT Channel) const;
	UBOOL IsAnimating(INT Channel) const;
	// Fades the channel's weight to Alpha over Time; unforced it leaves a running fade alone.
	void Fade(INT Channel, FLOAT Target, FLOAT Time, UBOOL bForce) const;
	void SetAlpha(INT Channel, FLOAT Weight) const;
	void ClearBlend(INT Channel, FName StartBone = NAME_None) const;
	void SetFrame(INT Channel, FLOAT Frame) const;
	// Holds the channel at its frame (it no longer advances) until it plays again.
	void Hold(INT Channel) const;
	// The sequence's length in seconds; 0 when the mesh lacks it.
	FLOAT Length(FName Anim) const;

	UBOOL Play(INT Channel, FName Anim, FLOAT Rate, FLOAT Tween, UBOOL bLoop, UBOOL bKeep = 0, UBOOL bRestart = 0, UBOOL bNoTweenAdvance = 0) const;
	// A layer played in step with SyncChannel's rate; Weight < 0 keeps the channel's weight,
	// and with bFade the weight is reached over the tween instead of at once.
	UBOOL PlayBlended(INT Channel, FName Anim, FLOAT Tween, UBOOL bLoop, INT SyncChannel, FLOAT Weight,
		FName StartBone = NAME_None, UBOOL bKeep = 0, UBOOL bRestart = 0, UBOOL bFade = 0) const;
	// A is copied into its partner B, A fades to Target and B to 0 over Time;
	// a forced cross-fade between two channels that already play the same sequence does nothing.
	void CrossFade(INT A, INT B, FLOAT Target, FLOAT Time, UBOOL bForce) const;
	// A partner channel (2, 3 or 5) still carries weight.
	UBOOL IsCrossFading() const;

	USkeletalMeshInstance* Instance;
};
