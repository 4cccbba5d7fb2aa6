// Sound-object types, volume lines, the microphone, roll-off and Doppler, and
// the 3D parameters a type's callbacks give a sound.
#include "SndActiveSound.h"

#include "SndArith.h"
#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndFade.h"
#include "sound/SndMath.h"
#include "sound/SndMicro.h"
#include "sound/SndProjectTables.h"
#include "sound/SndToolEntries.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Indexed by type number. Creating a type may move the array, so a pointer from SndTypeAt must not
// be kept across SND_fn_lCreateSoundObjectType.
SndSoundType* GSoundTypes = nullptr;
int32_t GTypeCount = 0;

// A volume line's handle is the address of its node, so nodes stay where they were allocated until
// SndFreeVolumeLines.
struct SndVolumeLineNode
{
	SndReal Volume;
	SndVolumeLineNode* Next;
};
SndVolumeLineNode* GVolumeLines = nullptr;

// Empty at start-up. SndReadMicrophones takes a null Position as the sign that the defaults have
// not been loaded.
SndMicroCallbacks GMicroCallbacks = {};
bool GDopplerOn = true;


// These defaults fill empty callback slots, which lets the code below call a slot without testing
// it for null.
void ZeroVector(SndObject, float* Out) { Out[0] = Out[1] = Out[2] = 0.0f; }
void ExtraOnes(SndObject, float* Out) { Out[0] = Out[1] = Out[2] = 1.0f; }
int32_t NoValue(SndObject, int32_t) { return 0; }
int32_t NoLayer(SndObject, int32_t, int32_t) { return 0; }
int32_t NoEnvironment(SndObject, SndOcclusionBlock*) { return 0; }
int32_t HeardByMicro(SndObject, SndMicroHandle) { return 1; }
// The three default axes form the identity, so a pair offset is added without rotation when the
// host gives no axes.
void AxisX(SndObject, float* Out) { Out[0] = 1.0f, Out[1] = 0.0f, Out[2] = 0.0f; }
void AxisY(SndObject, float* Out) { Out[0] = 0.0f, Out[1] = 1.0f, Out[2] = 0.0f; }
void AxisZ(SndObject, float* Out) { Out[0] = 0.0f, Out[1] = 0.0f, Out[2] = 1.0f; }
void PairZero(SndObject, SndObject, float* Out) { Out[0] = Out[1] = Out[2] = 0.0f; }

void MicroZero(SndMicroHandle, float* Out) { Out[0] = Out[1] = Out[2] = 0.0f; }
void MicroFront(SndMicroHandle, float* Out) { Out[0] = 0.0f, Out[1] = 0.0f, Out[2] = 1.0f; }
void MicroTop(SndMicroHandle, float* Out) { Out[0] = 1.0f, Out[1] = 0.0f, Out[2] = 0.0f; }

const SndTypeCallbacks GDefaultCallbacks = {ZeroVector, ZeroVector, ExtraOnes, NoValue, NoLayer, NoEnvironment, HeardByMicro,
	AxisX, AxisY, AxisZ};
// Alive has no default and may be null, here and after SND_fn_vSetSoundObjectTypePairCallbacks.
const SndPairCallbacks GDefaultPair = {PairZero, PairZero, nullptr, 1};
const SndMicroCallbacks GDefaultMicro = {MicroZero, MicroZero, MicroFront, MicroTop};

template <typename T>
void FillSlot(T& Slot, T Given, T Default)
{
	Slot = Given ? Given : Default;
}

// All ten slots are replaced, so a callback left null returns to its default rather than keeping
// its earlier value. A null In restores every default.
void SetCallbacks(SndTypeCallbacks& Out, const SndTypeCallbacks* In)
{
	const SndTypeCallbacks& D = GDefaultCallbacks;
	const SndTypeCallbacks Given = In ? *In : SndTypeCallbacks{};
	FillSlot(Out.Position, Given.Position, D.Position);
	FillSlot(Out.Velocity, Given.Velocity, D.Velocity);
	FillSlot(Out.ExtraFactors, Given.ExtraFactors, D.ExtraFactors);
	FillSlot(Out.GameValue, Given.GameValue, D.GameValue);
	FillSlot(Out.MultiLayer, Given.MultiLayer, D.MultiLayer);
	FillSlot(Out.Environment, Given.Environment, D.Environment);
	FillSlot(Out.MicroValue, Given.MicroValue, D.MicroValue);
	FillSlot(Out.FirstAxis, Given.FirstAxis, D.FirstAxis);
	FillSlot(Out.SecondAxis, Given.SecondAxis, D.SecondAxis);
	FillSlot(Out.ThirdAxis, Given.ThirdAxis, D.ThirdAxis);
}

// Floats cross into 16.16 by x 65536 and truncation, saturated where they do not fit.
SndReal FloatToReal(float Value)
{
	// Double holds a float times 65536 exactly. 1.5 becomes 98304, while 40000.0 would pass the
	// 32-bit range and becomes INT32_MAX.
	const double Scaled = static_cast<double>(Value) * 65536.0;
	// Only NaN differs from itself. It must be caught here because it would pass both range tests
	// and reach a cast with no defined result.
	if (!(Scaled == Scaled))
		return 0;
	if (Scaled >= 2147483647.0)
		return INT32_MAX;
	if (Scaled <= -2147483648.0)
		return INT32_MIN;
	return static_cast<SndReal>(Scaled);
}

SndVector FloatsToVector(const float* V) { return {FloatToReal(V[0]), FloatToReal(V[1]), FloatToReal(V[2])}; }

bool IsZeroVector(const float* V) { return V[0] == 0.0f && V[1] == 0.0f && V[2] == 0.0f; }

// The handle is only compared with the addresses in the list and never followed, so one that is
// not in the list yields null.
SndVolumeLineNode* LineOf(SndVolumeLine Line)
{
	for (SndVolumeLineNode* N = GVolumeLines; N; N = N->Next)
		if (reinterpret_cast<SndVolumeLine>(N) == Line)
			return N;
	return nullptr;
}

// A type's roll-off answer or the default: unset values from the default, and
// the transition and inaudible distances only as a well-ordered pair.
void ObjectRollOff(SndSoundType& T, SndObject Object, SndRollOff& Out)
{
	// Out is complete from here on, so the early return below leaves the default roll-off in place
	// when there is no callback, it declines, or its answer is faulty.
	SndDefaultRollOffReal(Out);
	float Given[4] = {-2.0f, -2.0f, -2.0f, -2.0f};
	if (!T.RollOff || !T.RollOff(Object, Given) || SND_fn_szRollOffFault(Given))
		return;
	SndReal* Fields[4] = {&Out.DistSatur, &Out.DistLimit, &Out.FadeStart, &Out.FadeEnd};
	for (int i = 0; i < 4; ++i)
		if (Given[i] != -2.0f)
			*Fields[i] = Given[i] == -1.0f ? -SND_C_REAL_ONE : FloatToReal(Given[i]);
	// The order is tested again after conversion and more strictly than in SND_fn_szRollOffFault.
	// Saturation 5, transition 5, inaudible 20 passes there, but 5 is not beyond 5, so both fade
	// distances are disabled here. They are switched off together because one alone describes no
	// fade.
	if (!(Out.FadeStart > Out.DistSatur && Out.FadeEnd > Out.FadeStart))
		Out.FadeStart = Out.FadeEnd = -SND_C_REAL_ONE;
}
} // namespace

// Each type owns its object volumes and the timers of its fades, so timers and entries go before
// the array that leads to them. Volume lines are not touched; SndFreeVolumeLines releases those.
void SndResetTypes()
{
	for (int32_t i = 0; i < GTypeCount; ++i)
	{
		while (SndObjectVolume* V = GSoundTypes[i].Objects)
		{
			// The head is moved on before the entry is freed, since its link is gone afterwards.
			GSoundTypes[i].Objects = V->Next;
			SND_fn_vDestroyTimer(V->Volume.Fade.Timer);
			SND_fn_vFreeSnd(V);
		}
		SND_fn_vDestroyTimer(GSoundTypes[i].Volume.Fade.Timer);
	}
	SND_fn_vFreeSnd(GSoundTypes);
	GSoundTypes = nullptr;
	GTypeCount = 0;
	GMicroCallbacks = GDefaultMicro;
	GDopplerOn = true;
}

// Gives null for a negative or too large index, and callers rely on that as their validity test.
SndSoundType* SndTypeAt(int32_t Type) { return Type >= 0 && Type < GTypeCount ? &GSoundTypes[Type] : nullptr; }

int32_t SND_fn_lCreateSoundObjectType(const SndTypeCallbacks* Callbacks, SndVolumeLine Line)
{
	SndMainLock Lock("sound3d", __LINE__);
	// Types are kept by index, so the records may move when the array grows.
	void* Grown = SND_fn_pvReAllocSnd(GSoundTypes, static_cast<size_t>(GTypeCount + 1) * sizeof(SndSoundType));
	// The result is checked before GSoundTypes is overwritten, so a failed allocation does not
	// lose the pointer to the existing types.
	if (!Grown)
	{
		SND_fn_vDisplayError(10, "Cannot create sound object type, out of memory.");
		return -1;
	}
	GSoundTypes = static_cast<SndSoundType*>(Grown);
	// The added memory is raw, so the record is constructed in place before its fields are set.
	SndSoundType* T = new (&GSoundTypes[GTypeCount]) SndSoundType{};
	SetCallbacks(T->Callbacks, Callbacks);
	T->Pair = GDefaultPair;
	T->Line = Line;
	// The old count is the new type's index. It is raised last, once the record is complete.
	return GTypeCount++;
}

int32_t SND_fn_lGetNumberOfSoundObjectTypes() { return GTypeCount; }

void SND_fn_vSetSoundObjectTypeCallbacks(int32_t Type, const SndTypeCallbacks* Callbacks)
{
	SndMainLock Lock("sound3d", __LINE__);
	SndSoundType* T = SndTypeAt(Type);
	if (!T)
	{
		SND_fn_vDisplayError(8, "Invalid sound object type");
		return;
	}
	// Type 0 keeps the callbacks it was created with; the request is ignored without an error.
	if (Type != 0)
		SetCallbacks(T->Callbacks, Callbacks);
}

void SND_fn_vSetSoundObjectTypePairCallbacks(int32_t Type, const SndPairCallbacks* Pair)
{
	SndMainLock Lock("sound3d", __LINE__);
	SndSoundType* T = SndTypeAt(Type);
	if (!T || !Pair)
	{
		SND_fn_vDisplayError(8, "Invalid sound object type");
		return;
	}
	T->Pair.Position = Pair->Position ? Pair->Position : PairZero;
	T->Pair.Velocity = Pair->Velocity ? Pair->Velocity : PairZero;
	// Alive is stored as given, null included, while the two vector callbacks fall back to
	// PairZero.
	T->Pair.Alive = Pair->Alive;
	T->Pair.PairFlag = Pair->PairFlag;
}

void SND_fn_vSetSynthSoundObjectCB(int32_t Type, SndSynthCallback Impact, SndSynthCallback Rolling, SndSynthCallback Scraping)
{
	SndMainLock Lock("sound3d", __LINE__);
	SndSoundType* T = SndTypeAt(Type);
	if (!T)
	{
		SND_fn_vDisplayError(8, "SND_fn_vSetSynthSoundObjectCB has been called with invalid type id.");
		return;
	}
	T->Synth[0] = Impact;
	T->Synth[1] = Rolling;
	T->Synth[2] = Scraping;
}

// The four setters below take the main lock although the host calls them from
// the game thread only: the synchronisation reads what they write.
void SND_fn_vSetRetRollOffSoundObjectType(int32_t Type, SndRollOffCallback Callback)
{
	SndMainLock Lock("sound3d", __LINE__);
	// Type 0 is refused with an error here, whereas the general callback setter passes over it
	// silently.
	SndSoundType* T = Type >= 1 ? SndTypeAt(Type) : nullptr;
	if (!T)
	{
		SND_fn_vDisplayError(8, "SND_fn_vSetRetRollOffSoundObjectType has been called with invalid type id.");
		return;
	}
	T->RollOff = Callback;
}

SndMicroHandle SND_fn_lCreateMicro()
{
	SndMainLock Lock("sound3d", __LINE__);
	// At most one microphone may exist. Exceeding the limit and a failed creation both return -1,
	// but only the first is reported here.
	if (SND_fn_lGetMicroCount() >= 1)
	{
		SND_fn_vDisplayError(8, "Too many microphone");
		return -1;
	}
	const SndMicroDesc Desc = {{0, 0, 0}, {0, 0, 0}, {0, 0, SND_C_REAL_ONE}, {0, -SND_C_REAL_ONE, 0}};
	SndMicro* Micro = SND_fn_pstCreateMicro(&Desc);
	return Micro ? reinterpret_cast<SndMicroHandle>(Micro) : -1;
}

void SND_fn_vDestroyMicro(SndMicroHandle Micro)
{
	SndMainLock Lock("sound3d", __LINE__);
	// The handle is looked up among the existing microphones, and an unknown one is ignored. The
	// return after the destroy matters because M's link must not be read once M is gone.
	for (SndMicro* M = SND_fn_pstGetFirstMicro(); M; M = M->Next)
		if (reinterpret_cast<SndMicroHandle>(M) == Micro)
		{
			SND_fn_vDestroyMicro(M);
			return;
		}
}

// The four slots are replaced as a set: a null member, or a null Callbacks, brings back the
// defaults.
void SND_fn_vSetSound3DCallbacks(const SndMicroCallbacks* Callbacks)
{
	SndMainLock Lock("sound3d", __LINE__);
	const SndMicroCallbacks Given = Callbacks ? *Callbacks : SndMicroCallbacks{};
	FillSlot(GMicroCallbacks.Position, Given.Position, GDefaultMicro.Position);
	FillSlot(GMicroCallbacks.Velocity, Given.Velocity, GDefaultMicro.Velocity);
	FillSlot(GMicroCallbacks.Front, Given.Front, GDefaultMicro.Front);
	FillSlot(GMicroCallbacks.Top, Given.Top, GDefaultMicro.Top);
}

// The microphone frame from its callbacks: zero axes replaced, the side axis
// made from front and top for the listener the tool layer keeps.
void SndReadMicrophones()
{
	// Testing Position alone is enough, because every place that sets these callbacks fills all
	// four slots.
	if (!GMicroCallbacks.Position)
		GMicroCallbacks = GDefaultMicro;
	for (SndMicro* M = SND_fn_pstGetFirstMicro(); M; M = M->Next)
	{
		const SndMicroHandle H = reinterpret_cast<SndMicroHandle>(M);
		float P[3], V[3], F[3], T[3];
		GMicroCallbacks.Position(H, P);
		GMicroCallbacks.Velocity(H, V);
		GMicroCallbacks.Front(H, F);
		GMicroCallbacks.Top(H, T);
		// A zero front or top would make the cross product below zero and leave the microphone
		// without a side axis.
		if (IsZeroVector(F))
			F[0] = 1.0f, F[1] = 0.0f, F[2] = 0.0f;
		if (IsZeroVector(T))
			T[0] = 0.0f, T[1] = 1.0f, T[2] = 0.0f;
		SndMicroDesc Desc;
		Desc.Position = FloatsToVector(P);
		Desc.Velocity = FloatsToVector(V);
		Desc.Front = FloatsToVector(F);
		// Side carries the converted top vector only for a moment. Top is then copied out because
		// the product writes its result into Side.
		Desc.Side = FloatsToVector(T);
		const SndVector Top = Desc.Side;
		SND_fn_vProductVectorSnd(&Desc.Front, &Top, &Desc.Side);
		SND_fn_vSetMicro(M, &Desc);
	}
}

// A new line starts at 0 dB and goes to the head of the list. Running out of memory is shown only
// by the return value; no error is displayed.
SndVolumeLine SND_fn_hCreateVolumeLine()
{
	SndMainLock Lock("sound3d", __LINE__);
	void* Block = SND_fn_pvMallocSnd(sizeof(SndVolumeLineNode));
	if (!Block)
		return SND_C_NO_VOLUME_LINE;
	SndVolumeLineNode* N = new (Block) SndVolumeLineNode{0, GVolumeLines};
	GVolumeLines = N;
	return reinterpret_cast<SndVolumeLine>(N);
}

void SND_fn_vSetVolumeLine(SndVolumeLine Line, float Decibels)
{
	SndMainLock Lock("sound3d", __LINE__);
	if (SndVolumeLineNode* N = LineOf(Line))
		N->Volume = FloatToReal(Decibels);
}

float SND_fn_rGetVolumeLine(SndVolumeLine Line)
{
	const SndVolumeLineNode* N = LineOf(Line);
	return N ? static_cast<float>(N->Volume / 65536.0) : 0.0f;
}

// An unknown line counts as 0 dB, so a type whose Line matches no node is neither raised nor
// lowered.
SndReal SndLineVolume(SndVolumeLine Line)
{
	const SndVolumeLineNode* N = LineOf(Line);
	return N ? N->Volume : 0;
}

// Types may still hold handles after this call; LineOf no longer finds them, so they read as 0 dB.
void SndFreeVolumeLines()
{
	while (GVolumeLines)
	{
		SndVolumeLineNode* Next = GVolumeLines->Next;
		SND_fn_vFreeSnd(GVolumeLines);
		GVolumeLines = Next;
	}
}

// Returns the text of the first broken rule, or null if the four distances fit together. -1
// disables a distance, which saturation does not permit. For example 5, 100, 40, 80 is accepted,
// 5, 100, 40, 40 fails because the last two must differ, and 5, 100, 40, -1 fails because only one
// of the pair is set.
const char* SND_fn_szRollOffFault(const float* R)
{
	const float Satur = R[0], Background = R[1], Transit = R[2], Inaudible = R[3];
	const bool TransitSet = Transit != -1.0f, InaudibleSet = Inaudible != -1.0f;
	if (TransitSet && InaudibleSet && Inaudible < Transit)
		return "RollOff's DistInaudible must be greater than TransitLinear.";
	if (Satur == -1.0f)
		return "RollOff's DistSatur cannot be disabled.";
	// Written as a negated comparison so that NaN is rejected along with zero and negative values.
	if (!(Satur > 0.0f))
		return "RollOff's DistSatur must be greater than 0.0";
	if (Background != -1.0f && Background < Satur)
		return "RollOff's BackGround must be greater than Saturation";
	if (TransitSet && InaudibleSet && (!(Inaudible > Transit) || Transit < Satur))
		return "RollOff's distances must respect: Saturation Distance < TransitToLinear Distance < Inaudible distance.";
	if (TransitSet != InaudibleSet)
		return "RollOff's Transition and inaudible distances are not in phase.";
	return nullptr;
}

void SND_fn_vSetDefaultSoundRollOff(const float* RollOff)
{
	SndMainLock Lock("sound3d", __LINE__);
	if (!RollOff)
	{
		SND_fn_vDisplayError(8, "SND_fn_vSetDefaultSoundRollOff received NULL");
		return;
	}
	// Checked before anything is converted or applied, so a faulty roll-off leaves the current
	// default in force.
	if (const char* Fault = SND_fn_szRollOffFault(RollOff))
	{
		SND_fn_vDisplayError(8, Fault);
		return;
	}
	SndRollOff R;
	SndReal* Fields[4] = {&R.DistSatur, &R.DistLimit, &R.FadeStart, &R.FadeEnd};
	for (int i = 0; i < 4; ++i)
		*Fields[i] = RollOff[i] == -1.0f ? -SND_C_REAL_ONE : FloatToReal(RollOff[i]);
	SND_fn_vApplyDefaultRollOff(&R);
}

void SndDefaultRollOffReal(SndRollOff& Out) { SND_fn_vGetDefaultRollOff(&Out); }

namespace
{
// The event's own roll-off words: four 16.16 distances, -2 unset.
const int32_t* EventRollOff(const SndEvent* E)
{
	// The four words sit at different places: Params 4 to 7 for a play event, 3 to 6 for the extra
	// types. Other types have none and give null.
	switch (E->Type)
	{
	case SND_EVENT_PLAY:
		return &E->Params[4];
	case SND_EVENT_EXTRA_PITCH:
	case SND_EVENT_EXTRA_VOLUME:
	case SND_EVENT_EXTRA_PAN:
	case SND_EVENT_EXTRA_ALL:
		return &E->Params[3];
	default:
		return nullptr;
	}
}
} // namespace

// Fills Out with the event's distances, taking each unset one from the default, and returns
// whether at least one was the event's own. Out is not written at all when the event type has no
// roll-off words.
bool SndEventRollOff(const SndEvent* Event, SndRollOff& Out)
{
	const int32_t* Own = Event ? EventRollOff(Event) : nullptr;
	if (!Own)
		return false;
	SndRollOff D;
	SndDefaultRollOffReal(D);
	const SndReal Defaults[4] = {D.DistSatur, D.DistLimit, D.FadeStart, D.FadeEnd};
	SndReal* Fields[4] = {&Out.DistSatur, &Out.DistLimit, &Out.FadeStart, &Out.FadeEnd};
	bool Any = false;
	for (int i = 0; i < 4; ++i)
	{
		// The unset mark is -2 in 16.16, that is -131072; -1 is a real setting and is copied as it
		// stands.
		const bool Unset = Own[i] == -2 * SND_C_REAL_ONE;
		*Fields[i] = Unset ? Defaults[i] : Own[i];
		Any = Any || !Unset;
	}
	return Any;
}

bool SND_fn_bGetRollOffStaticParameter(const SndEvent* Event, float* RollOff)
{
	SndRollOff R;
	// EventRollOff is tested first because SndEventRollOff would otherwise leave R unwritten. Its
	// own result is ignored below: false there only means that all four values are defaults, which
	// are still a valid answer.
	if (!RollOff || !Event || !EventRollOff(Event))
		return false;
	SndEventRollOff(Event, R);
	const SndReal Values[4] = {R.DistSatur, R.DistLimit, R.FadeStart, R.FadeEnd};
	for (int i = 0; i < 4; ++i)
		RollOff[i] = Values[i] == -SND_C_REAL_ONE ? -1.0f : static_cast<float>(Values[i] / 65536.0);
	return true;
}

void SND_fn_vSetSound3DDopplerFactor(float Factor)
{
	SndMainLock Lock("sound3d", __LINE__);
	// A factor of exactly 0 also makes SndCompute3D flag every positioned sound as having no
	// Doppler.
	GDopplerOn = Factor != 0.0f;
	SND_fn_vApplyDopplerFactor(FloatToReal(Factor));
}

bool SndDopplerOn() { return GDopplerOn; }

void SND_fn_vSetReverbEffect(uint32_t Id)
{
	SndMainLock Lock("sound3d", __LINE__);
	SND_fn_vSetEnvironmentEffect(Id);
}

bool SND_fn_bIsManagerFeatureAvailable()
{
	SndMainLock Lock("sound3d", __LINE__);
	return SND_fn_bIsEAXAvailableTool();
}

void SND_fn_vEnableManagerFeature(int32_t On)
{
	SndMainLock Lock("sound3d", __LINE__);
	SND_fn_bSetEAXEnabledTool(On != 0);
}

// Builds the parameters from neutral values each time, so nothing carries over from an earlier
// call. The event's own settings are added later by SndApplyEventParameters.
void SndCompute3D(SndObject Object, SndObject Owner, int32_t TypeIndex, SndParameters& P)
{
	P = SND_fn_stNeutralParameters();
	SndSoundType* T = SndTypeAt(TypeIndex);
	if (Object == SND_C_NO_OBJECT && Owner == SND_C_NO_OBJECT)
	{
		// No position: centred, heard as given, no Doppler.
		P.Flags = SND_C_PARAM_NOT_3D | SND_C_PARAM_NO_DOPPLER;
		return;
	}
	// An unknown type leaves the neutral parameters as the result.
	if (!T)
		return;
	float Pos[3], Vel[3];
	T->Callbacks.Position(Object, Pos);
	T->Callbacks.Velocity(Object, Vel);
	if (Owner != SND_C_NO_OBJECT)
	{
		float PairPos[3], PairVel[3];
		T->Pair.Position(Object, Owner, PairPos);
		T->Pair.Velocity(Object, Owner, PairVel);
		// With the flag set, the pair's vectors are absolute and replace the object's own.
		// Otherwise they are offsets in the object's own frame.
		if (T->Pair.PairFlag)
		{
			std::memcpy(Pos, PairPos, sizeof Pos);
			std::memcpy(Vel, PairVel, sizeof Vel);
		}
		else
		{
			float A[3][3];
			T->Callbacks.FirstAxis(Object, A[0]);
			T->Callbacks.SecondAxis(Object, A[1]);
			T->Callbacks.ThirdAxis(Object, A[2]);
			for (int c = 0; c < 3; ++c)
			{
				// Each offset component is scaled along its axis and summed. An offset of 2, 0, 0
				// with a first axis of 0, 0, 1 moves the position by 0, 0, 2.
				Pos[c] += PairPos[0] * A[0][c] + PairPos[1] * A[1][c] + PairPos[2] * A[2][c];
				Vel[c] += PairVel[0] * A[0][c] + PairVel[1] * A[1][c] + PairVel[2] * A[2][c];
			}
		}
	}
	P.Flags = GDopplerOn ? 0 : SND_C_PARAM_NO_DOPPLER;
	P.Position = FloatsToVector(Pos);
	P.Velocity = FloatsToVector(Vel);
	// 64 is the middle of the 0 to 128 pan range.
	P.Pan = 64;
	ObjectRollOff(*T, Object, P.RollOff);
	// Set even when ObjectRollOff fell back to the default, since P.RollOff is filled either way.
	P.Flags |= SND_C_PARAM_OWN_ROLLOFF;
	// Only the first microphone is used, in line with the limit of one in SND_fn_lCreateMicro.
	if (SndMicro* M = SND_fn_pstGetFirstMicro())
	{
		P.MicroCount = 1;
		P.Micro.Micro = M->Id;
		P.Micro.Enabled = static_cast<uint32_t>(T->Callbacks.MicroValue(Object, reinterpret_cast<SndMicroHandle>(M)));
	}
}

SndReal SndSecondsToReal(float Seconds) { return FloatToReal(Seconds); }

// Volumes with fades.
SndReal SndVolumeOf(SndVolumeFade& V)
{
	if (!V.Fading)
		return V.Target;
	if (SndFadeOver(V.Fade))
	{
		SndDropFade(V.Fade);
		V.Fading = 0;
		V.Start = V.Target;
		return V.Target;
	}
	return SND_fn_rFadeInterpolate(SndFadeFraction(V.Fade), V.Fade.Curve, V.Start, V.Target);
}

void SndStartVolumeFade(SndVolumeFade& V, SndReal Target, SndReal Duration, int32_t Curve)
{
	// The current level must be read before the fade is dropped. If a running fade stands at -10
	// dB, the new one starts from -10 dB instead of jumping to either end of the old one.
	const SndReal Now = SndVolumeOf(V);
	SndDropFade(V.Fade);
	if (Duration <= 0)
	{
		V.Start = V.Target = Target;
		V.Fading = 0;
		return;
	}
	V.Start = Now;
	V.Target = Target;
	// 1 marks a rising and 2 a falling fade; SndVolumeOf only needs the value to be nonzero.
	V.Fading = Target >= Now ? 1 : 2;
	V.Fade.Timer = SND_fn_lCreateTimer();
	V.Fade.Duration = Duration;
	V.Fade.Offset = 0;
	V.Fade.Curve = Curve;
}

// No entry means 0 dB, which is what allows SndDropObjectVolume to stand for resetting the volume.
SndReal SndObjectVolumeOf(SndSoundType& T, SndObject Object)
{
	for (SndObjectVolume* V = T.Objects; V; V = V->Next)
		if (V->Object == Object)
		{
			const SndReal Value = SndVolumeOf(V->Volume);
			return Value;
		}
	return 0;
}

// The entry is unlinked before it is freed, and the function returns at once because the loop step
// would read the freed entry's link.
void SndDropObjectVolume(SndSoundType& T, SndObject Object)
{
	SndObjectVolume* Previous = nullptr;
	for (SndObjectVolume* V = T.Objects; V; Previous = V, V = V->Next)
		if (V->Object == Object)
		{
			(Previous ? Previous->Next : T.Objects) = V->Next;
			SND_fn_vDestroyTimer(V->Volume.Fade.Timer);
			SND_fn_vFreeSnd(V);
			return;
		}
}

// The list is searched before anything is added, so an object has at most one entry per type. With
// Create false, a missing entry simply gives null.
SndObjectVolume* SndObjectVolumeEntry(SndSoundType& T, SndObject Object, bool Create, const char* OutOfMemory)
{
	for (SndObjectVolume* V = T.Objects; V; V = V->Next)
		if (V->Object == Object)
			return V;
	if (!Create)
		return nullptr;
	void* Block = SND_fn_pvMallocSnd(sizeof(SndObjectVolume));
	if (!Block)
	{
		SND_fn_vDisplayError(10, OutOfMemory);
		return nullptr;
	}
	SndObjectVolume* V = new (Block) SndObjectVolume{Object, {}, T.Objects};
	T.Objects = V;
	return V;
}
