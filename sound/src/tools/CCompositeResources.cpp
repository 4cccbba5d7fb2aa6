#include "CCompositeResources.h"

#include "SndBytes.h"
#include "managers/CSoundManager.h"
#include "sound/SndCore.h"
#include "sound/SndMath.h"
#include "sound/SndProject.h"

#include <cstring>
#include <new>

namespace
{
constexpr uint32_t SND_C_MAX_LAYERS = 16;
constexpr uint32_t SND_C_CURVE_ROW = 24;
constexpr uint32_t SND_C_LAYER_ROW = 28;

// Composites may name composites, and a forged bank may make one name itself:
// playing and the questions over elements stop at this depth.
constexpr int32_t SND_C_MAX_NESTING = 8;
thread_local int32_t GNesting = 0;

struct SndNesting
{
	SndNesting() { ++GNesting; }
	~SndNesting() { --GNesting; }
	SndNesting(const SndNesting&) = delete;
	SndNesting& operator=(const SndNesting&) = delete;
	bool TooDeep() const { return GNesting > SND_C_MAX_NESTING; }
};

struct SndCompositeVoice
{
	uint32_t Type;
	SndResource* Resource;
	int32_t CallerKey;
	int32_t Priority;
	uint32_t Cut;
	SndVoiceHandle Child;
	// Sequence.
	uint32_t Index;
	uint32_t LoopsDone;
	uint32_t LoopFinished;
	uint32_t Active;
	// Switch.
	SndResource* Current;
	SndReal Offset;
	uint32_t Silent;
	SndParameters Params;
	uint32_t HasGame;
	SndGameParameters Game;
	SndVoiceHandle Layers[SND_C_MAX_LAYERS];
};

SndCompositeVoice* AsComposite(SndToolVoice V) { return static_cast<SndCompositeVoice*>(V); }
const SndCompositeArea& AreaOf(const SndCompositeVoice* V) { return V->Resource->Composite; }

SndReal AddVolume(SndReal A, SndReal B)
{
	const int64_t Sum = int64_t(A) + B;
	if (Sum < SND_C_MIN_VOLUME)
		return SND_C_MIN_VOLUME;
	return Sum > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<SndReal>(Sum);
}

SndParameters Raised(const SndParameters& P, SndReal Volume)
{
	SndParameters Out = P;
	Out.Volume = AddVolume(P.Volume, Volume);
	return Out;
}

SndVoiceHandle PlayChild(SndCompositeVoice* V, SndResource* R, const SndParameters& P)
{
	if (!R)
		return SND_C_NO_VOICE;
	return SND_fn_vPlaySnd(R, V->CallerKey, &P, V->Priority, V->Cut, V->HasGame ? &V->Game : nullptr);
}

SndCompositeVoice* NewVoice(SndResource* R, int32_t CallerKey, const SndParameters* P, int32_t Priority, uint32_t Cut,
	const SndGameParameters* Game)
{
	void* Block = SND_fn_pvMallocSnd(sizeof(SndCompositeVoice));
	if (!Block)
		return nullptr;
	SndCompositeVoice* V = new (Block) SndCompositeVoice{};
	V->Type = R->Type;
	V->Resource = R;
	V->CallerKey = CallerKey;
	V->Priority = Priority;
	V->Cut = Cut;
	V->Params = *P;
	V->HasGame = Game != nullptr;
	if (Game)
		V->Game = *Game;
	return V;
}

void FreeVoice(SndCompositeVoice* V) { SND_fn_vFreeSnd(V); }

// True while the child plays; an ended child's handle is forgotten.
bool ChildPlays(SndVoiceHandle& Child)
{
	if (!Child)
		return false;
	if (SND_fn_hUpdateVoice(Child))
		return true;
	Child = SND_C_NO_VOICE;
	return false;
}

void StopChild(SndVoiceHandle& Child)
{
	if (Child)
		SND_fn_vStopVoice(Child);
	Child = SND_C_NO_VOICE;
}

// Sequence.
enum : uint32_t
{
	SEQ_LOOP = 0,
	SEQ_START = 1,
	SEQ_END = 2,
	SEQ_COUNT = 3,
};

void NextElement(SndCompositeVoice* V)
{
	const SndCompositeArea& A = AreaOf(V);
	uint32_t Index = V->Index + 1;
	if (A.Words[SEQ_LOOP] && !V->LoopFinished && Index == A.Words[SEQ_END] + 1)
	{
		if (A.Words[SEQ_COUNT] != 0)
			++V->LoopsDone;
		if (V->LoopsDone != A.Words[SEQ_COUNT] + 1)
			Index = A.Words[SEQ_START];
		else
			V->LoopFinished = 1;
	}
	V->Index = Index;
	if (Index >= A.Count)
	{
		V->Child = SND_C_NO_VOICE;
		V->Active = 0;
		return;
	}
	V->Child = PlayChild(V, A.Elements[Index].Resource, V->Params);
	if (!V->Child)
		V->Active = 0;
}

SndToolVoice PlaySequence(SndCompositeVoice* V)
{
	const SndCompositeArea& A = AreaOf(V);
	V->Params = Raised(V->Params, V->Resource->Volume);
	V->Child = A.Count ? PlayChild(V, A.Elements[0].Resource, V->Params) : SND_C_NO_VOICE;
	if (!V->Child)
	{
		FreeVoice(V);
		return nullptr;
	}
	V->Active = 1;
	return V;
}

bool SequenceSetParameters(SndCompositeVoice* V, const SndParameters* P)
{
	SndParameters New = Raised(*P, V->Resource->Volume);
	// A block without switch values keeps the ones the voice was given.
	uint8_t* Stored = reinterpret_cast<uint8_t*>(&V->Params);
	uint8_t* Given = reinterpret_cast<uint8_t*>(&New);
	if (SndWordAt(Stored + 172) != 0 && SndWordAt(Given + 172) == 0)
		std::memcpy(Given + 172, Stored + 172, 44);
	V->Params = New;
	if (V->Child && !SND_fn_hSetVoiceParams(V->Child, &V->Params, 0))
		V->Child = SND_C_NO_VOICE;
	if (!V->Child && V->Active)
		NextElement(V);
	return V->Active != 0;
}

bool SequencePlays(SndCompositeVoice* V)
{
	if (ChildPlays(V->Child))
		return true;
	if (V->Active)
		NextElement(V);
	return V->Active != 0;
}

// Switch.
enum : uint32_t
{
	SW_PARAMETER = 0,
	SW_DEFAULT = 1,
	SW_REEVALUATE = 2,
};

const SndCompositeElement* Choose(const SndCompositeVoice* V, const SndParameters& P)
{
	const SndCompositeArea& A = AreaOf(V);
	// The game value is a word of the block from byte 176 on; an index past the block matches nothing.
	const uint32_t Index = A.Words[SW_PARAMETER];
	const bool Known = Index <= (sizeof(SndParameters) - 176) / 4 - 1;
	const uint32_t Value = Known ? SndWordAt(reinterpret_cast<const uint8_t*>(&P) + 176 + 4 * Index) : 0;
	for (uint32_t i = 0; Known && i < A.Count; ++i)
		if (A.Elements[i].Value == Value)
			return &A.Elements[i];
	if (A.Words[SW_DEFAULT] != 0xFFFFFFFFu)
		for (uint32_t i = 0; i < A.Count; ++i)
			if (A.Elements[i].Value == A.Words[SW_DEFAULT])
				return &A.Elements[i];
	return nullptr;
}

SndToolVoice PlaySwitch(SndCompositeVoice* V)
{
	const SndCompositeElement* E = Choose(V, V->Params);
	V->Offset = AddVolume(0, V->Resource->Volume);
	if (!E)
	{
		V->Silent = 1;
		return V;
	}
	V->Child = PlayChild(V, E->Resource, Raised(V->Params, V->Offset));
	if (!V->Child)
	{
		FreeVoice(V);
		return nullptr;
	}
	V->Current = E->Resource;
	return V;
}

bool SwitchSetParameters(SndCompositeVoice* V, const SndParameters* P)
{
	if (V->Silent)
		return false;
	V->Params = *P;
	SndResource* Next = V->Current;
	if (AreaOf(V).Words[SW_REEVALUATE])
	{
		const SndCompositeElement* E = Choose(V, *P);
		Next = E ? E->Resource : nullptr;
	}
	if (Next && Next == V->Current)
	{
		const SndParameters Offset = Raised(*P, V->Offset);
		if (V->Child && SND_fn_hSetVoiceParams(V->Child, &Offset, 0))
			return true;
		V->Child = SND_C_NO_VOICE;
		return false;
	}
	StopChild(V->Child);
	if (!Next)
		return false;
	V->Offset = AddVolume(0, V->Resource->Volume);
	V->Child = PlayChild(V, Next, Raised(*P, V->Offset));
	V->Current = Next;
	return V->Child != SND_C_NO_VOICE;
}

// Random.
enum : uint32_t
{
	RND_SILENCE = 0,
	RND_SILENCE_REPEATS = 1,
	RND_SHUFFLE = 2,
};

int32_t PickShuffled(SndCompositeArea& A, SndReal R)
{
	if (A.Count == 0)
		return -1;
	if (A.RoundReset)
	{
		for (uint32_t i = 0; i < A.Count; ++i)
			A.Elements[i].Used = 0;
		A.Left = A.Count;
		A.RoundReset = 0;
	}
	uint32_t K = static_cast<uint32_t>((int64_t(R) * A.Left) >> 16);
	if (R >= SND_C_REAL_ONE)
		K = A.Left - 1;
	if (A.Left == A.Count && static_cast<int32_t>(K) == A.LastElement)
		K = K == A.Left - 1 ? 0 : K + 1;
	for (uint32_t i = 0; i < A.Count; ++i)
	{
		if (A.Elements[i].Used)
			continue;
		if (K-- != 0)
			continue;
		A.Elements[i].Used = 1;
		if (--A.Left == 0)
		{
			A.LastElement = static_cast<int32_t>(i);
			A.RoundReset = 1;
		}
		return static_cast<int32_t>(i);
	}
	return -1;
}

int32_t PickWeighted(SndCompositeArea& A, SndReal R)
{
	const SndReal Chance = static_cast<SndReal>(A.Words[RND_SILENCE]);
	int32_t Excluded = -3;
	if (A.LastElement >= 0 && static_cast<uint32_t>(A.LastElement) < A.Count && !A.Elements[A.LastElement].MayRepeat)
		Excluded = A.LastElement;
	const bool Forced = A.PreviousPick == -1 && !A.Words[RND_SILENCE_REPEATS];
	int32_t Pick = -1;
	if (Forced || R >= Chance)
	{
		int64_t Left = int64_t(R) - Chance;
		Pick = -2;
		for (uint32_t i = 0; i < A.Count && Pick == -2; ++i)
		{
			if (A.Elements[i].Weight >= Left && static_cast<int32_t>(i) != Excluded)
				Pick = static_cast<int32_t>(i);
			else
				Left -= A.Elements[i].Weight;
		}
		if (Pick == -2)
			Pick = A.Count && !(A.PreviousPick == 0 && Excluded == 0) ? 0 : -1;
	}
	A.PreviousPick = Pick;
	if (Pick >= 0)
		A.LastElement = Pick;
	return Pick;
}

SndToolVoice PlayRandom(SndCompositeVoice* V)
{
	SndCompositeArea& A = V->Resource->Composite;
	const SndReal R = SND_fn_rRandomSnd(SND_C_REAL_ONE);
	const int32_t Pick = A.Words[RND_SHUFFLE] ? PickShuffled(A, R) : PickWeighted(A, R);
	if (Pick < 0)
	{
		V->Silent = 1;
		return V;
	}
	V->Child = PlayChild(V, A.Elements[Pick].Resource, Raised(V->Params, V->Resource->Volume));
	if (!V->Child)
	{
		FreeVoice(V);
		return nullptr;
	}
	return V;
}

// Multilayer.
bool LayerOn(const SndGameParameters* Game, const SndCompositeElement& L)
{
	if (L.Switch == -1 || !Game || L.Switch < 0 || L.Switch > 31)
		return true;
	const bool Bit = (Game->Mask >> L.Switch) & 1;
	return L.Inverted ? !Bit : Bit;
}

bool ApplyCurves(const SndGameParameters* Game, const SndCompositeElement& L, SndParameters& P)
{
	for (uint32_t c = 0; c < L.CurveCount; ++c)
	{
		const uint8_t* Curve = L.Curves + size_t(c) * SND_C_CURVE_ROW;
		const uint32_t Target = SndWordAt(Curve), Parameter = SndWordAt(Curve + 4), Count = SndWordAt(Curve + 8);
		if (Parameter > 31)
		{
			SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS, "fn_bModifyMultiLayerParams: Probleme with multilayer, Parameter id is to big");
			return false;
		}
		if (Count < 2)
		{
			SND_fn_vDisplayError(SND_ERR_STATIC_PARAMS, "fn_bModifyMultiLayerParams: Number of coordinate should be 2 or greater");
			return false;
		}
		// The points were bounded by the extra data when the resource was loaded.
		const uint8_t* P0 = L.Extra + SndWordAt(Curve + 12);
		auto X = [&](uint32_t i) { return SndIntAt(P0 + 8 * i); };
		auto Y = [&](uint32_t i) { return SndIntAt(P0 + 8 * i + 4); };
		int32_t Value = Game ? Game->Values[Parameter] : 0;
		if (Value < X(0))
		{
			SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS,
				"MULTILAYER : The parameter value you try to send is lower than the minimum range value setted in the "
				"multilayer.\nThe sound designer should lower the minimum range in sound editor or a programmer should fix "
				"the bug in the game.\n(Note : the current param value will be set to the minimum range value to prevent a "
				"crash)");
			Value = X(0);
		}
		else if (Value > X(Count - 1))
		{
			SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS,
				"MULTILAYER : The parameter value you try to send is higher than the maximum range value setted in the "
				"multilayer.\nThe sound designer should higher the maximum range in sound editor or a programmer should "
				"fix the bug in the game.\n(Note : the current param value will be set to the maximum range value to "
				"prevent a crash)");
			Value = X(Count - 1);
		}
		const int64_t Scale = Target == 2 ? 65536 : 1;
		int64_t Result = int64_t(Y(0)) * Scale;
		if (Value != X(0))
		{
			uint32_t i = 1;
			while (i < Count - 1 && X(i) < Value)
				++i;
			if (X(i) == Value || Y(i - 1) == Y(i) || X(i) == X(i - 1))
				Result = int64_t(Y(i)) * Scale;
			else
			{
				const int64_t Y0 = int64_t(Y(i - 1)) * Scale, Y1 = int64_t(Y(i)) * Scale;
				Result = Y0 + (Y1 - Y0) * (int64_t(Value) - X(i - 1)) / (int64_t(X(i)) - X(i - 1));
			}
		}
		switch (Target)
		{
		case 0:
			P.Volume = AddVolume(P.Volume, static_cast<SndReal>(Result));
			break;
		case 1:
			P.Pitch = SND_fn_rMulRealRealSnd(P.Pitch, static_cast<SndReal>(Result));
			break;
		case 2:
		{
			const int64_t Pan = Result / 65536;
			P.Pan = static_cast<uint8_t>(Pan < 0 ? 0 : Pan > 128 ? 128 : Pan);
			P.Flags |= SND_C_PARAM_NOT_3D;
			break;
		}
		default:
			return false;
		}
	}
	return true;
}

void StopLayers(SndCompositeVoice* V)
{
	for (SndVoiceHandle& L : V->Layers)
		StopChild(L);
}

SndParameters LayerParameters(const SndCompositeVoice* V, const SndCompositeElement& L, const SndParameters& P, bool& Ok)
{
	SndParameters Out;
	Ok = SND_fn_bGetLayerParameters(V->Resource, static_cast<uint32_t>(&L - V->Resource->Composite.Elements), &P,
		V->HasGame ? &V->Game : nullptr, &Out);
	return Out;
}

SndToolVoice PlayMultilayer(SndResource* R, int32_t CallerKey, const SndParameters* P, int32_t Priority, uint32_t Cut,
	const SndGameParameters* Game)
{
	const SndCompositeArea& A = R->Composite;
	if (A.Count > SND_C_MAX_LAYERS)
		return nullptr;
	if (A.Count == 0)
	{
		SND_fn_vDisplayError(SND_ERR_STATIC_PARAMS, "\nMULTILAYER : Trying to play a MultiLayer with no layer.\n)");
		return nullptr;
	}
	SndCompositeVoice* V = NewVoice(R, CallerKey, P, Priority, Cut, Game);
	if (!V)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "\nMULTILAYER: Cannot allocate memory for multilayer.\n");
		return nullptr;
	}
	for (uint32_t l = 0; l < A.Count; ++l)
	{
		const SndCompositeElement& L = A.Elements[l];
		if (!L.Resource)
			continue;
		bool Ok;
		const SndParameters LP = LayerParameters(V, L, *P, Ok);
		V->Layers[l] = Ok ? PlayChild(V, L.Resource, LP) : SND_C_NO_VOICE;
		if (!V->Layers[l])
		{
			StopLayers(V);
			FreeVoice(V);
			return nullptr;
		}
	}
	return V;
}

bool MultilayerSetParameters(SndCompositeVoice* V, const SndParameters* P)
{
	const SndCompositeArea& A = AreaOf(V);
	bool Any = false;
	for (uint32_t l = 0; l < A.Count && l < SND_C_MAX_LAYERS; ++l)
	{
		if (!V->Layers[l])
			continue;
		bool Ok;
		SndParameters LP = LayerParameters(V, A.Elements[l], *P, Ok);
		if (!Ok)
			LP = *P;
		if (SND_fn_hSetVoiceParams(V->Layers[l], &LP, 0))
			Any = true;
		else
			V->Layers[l] = SND_C_NO_VOICE;
	}
	return Any;
}

bool MultilayerPlays(SndCompositeVoice* V)
{
	for (SndVoiceHandle& L : V->Layers)
		if (ChildPlays(L))
			return true;
	return false;
}

// The common voice operations.
void OpPause(SndToolVoice T)
{
	SndCompositeVoice* V = AsComposite(T);
	if (V->Type == TYPE_MULTILAYER)
		for (SndVoiceHandle L : V->Layers)
			SND_fn_vPauseVoice(L);
	else
		SND_fn_vPauseVoice(V->Child);
}

void OpResume(SndToolVoice T)
{
	SndCompositeVoice* V = AsComposite(T);
	if (V->Type == TYPE_MULTILAYER)
		for (SndVoiceHandle L : V->Layers)
			SND_fn_vResumeVoice(L);
	else
		SND_fn_vResumeVoice(V->Child);
}

void OpStop(SndToolVoice T)
{
	SndCompositeVoice* V = AsComposite(T);
	StopChild(V->Child);
	StopLayers(V);
	FreeVoice(V);
}

SndToolVoice OpSetParams(SndToolVoice T, const SndParameters* P, int32_t)
{
	SndCompositeVoice* V = AsComposite(T);
	bool Alive = false;
	if (P)
		switch (V->Type)
		{
		case TYPE_SEQUENCE:
			Alive = SequenceSetParameters(V, P);
			break;
		case TYPE_SWITCH:
			Alive = SwitchSetParameters(V, P);
			break;
		case TYPE_RANDOM:
			Alive = !V->Silent && V->Child && SND_fn_hSetVoiceParams(V->Child, P, 0);
			if (!Alive)
				V->Child = SND_C_NO_VOICE;
			break;
		case TYPE_MULTILAYER:
			Alive = MultilayerSetParameters(V, P);
			break;
		default:
			break;
		}
	if (Alive)
		return V;
	OpStop(V);
	return nullptr;
}

SndReal OpPosition(SndToolVoice T)
{
	SndCompositeVoice* V = AsComposite(T);
	switch (V->Type)
	{
	case TYPE_SWITCH:
	case TYPE_RANDOM:
		return V->Child ? SND_fn_rGetVoicePosition(V->Child) : SND_C_REAL_UNKNOWN;
	case TYPE_MULTILAYER:
		return AreaOf(V).Count == 1 && V->Layers[0] ? SND_fn_rGetVoicePosition(V->Layers[0]) : SND_C_REAL_UNKNOWN;
	default:
		return SND_C_REAL_UNKNOWN;
	}
}

SndToolVoice OpUpdate(SndToolVoice T)
{
	SndCompositeVoice* V = AsComposite(T);
	bool Plays = false;
	switch (V->Type)
	{
	case TYPE_SEQUENCE:
		Plays = SequencePlays(V);
		break;
	case TYPE_MULTILAYER:
		Plays = MultilayerPlays(V);
		break;
	default:
		Plays = !V->Silent && ChildPlays(V->Child);
		break;
	}
	if (Plays)
		return V;
	OpStop(V);
	return nullptr;
}

const SndVoiceOps GCompositeRow = {OpPause, OpResume, OpSetParams, OpStop, OpPosition, OpUpdate};

SndCompositeVoice* CompositeOf(SndVoiceHandle Voice)
{
	if (!SND_fn_bIsValidVoiceHandle(Voice) || Voice->Free || !Voice->HasVoice || !Voice->Resource ||
		!SND_fn_bIsCompositeType(Voice->Resource->Type))
		return nullptr;
	return AsComposite(Voice->ToolVoice);
}

// The element's resource by its stored editor id; 0 names none in a layer.
SndResource* ElementResource(uint32_t EditorId) { return EditorId == 0 ? nullptr : SND_fn_pGetBinRes(EditorId); }
} // namespace

bool SND_fn_bIsCompositeType(uint32_t Type)
{
	return Type == TYPE_SEQUENCE || Type == TYPE_SWITCH || Type == TYPE_RANDOM || Type == TYPE_MULTILAYER;
}

uint32_t SND_fn_bLoadComposite(const SndBankSample* Form, SndResource* R, const uint8_t* Extra, uint32_t ExtraSize)
{
	if (!Form || !R || !SND_fn_bIsCompositeType(Form->Type))
		return 0;
	const uint8_t* W = reinterpret_cast<const uint8_t*>(Form);
	const uint32_t Offset = SndWordAt(W + 12);
	uint32_t Count = 0, Row = 0;
	switch (Form->Type)
	{
	case TYPE_SEQUENCE:
		Count = SndWordAt(W + 40), Row = 4;
		break;
	case TYPE_SWITCH:
		Count = SndWordAt(W + 24), Row = 8;
		break;
	case TYPE_RANDOM:
		Count = SndWordAt(W + 24), Row = 16;
		break;
	default:
		Count = SndWordAt(W + 24), Row = SND_C_LAYER_ROW;
		break;
	}
	if (Count && (!Extra || !SndRangeInside(Offset, Count, Row, ExtraSize)))
	{
		SND_fn_vDisplayError(SND_ERR_READ_FILE, "The elements of a composite resource lie outside its extra data.");
		return 0;
	}
	// A multilayer's curves and points must be inside the extra data too.
	for (uint32_t l = 0; Form->Type == TYPE_MULTILAYER && l < Count; ++l)
	{
		const uint8_t* Layer = Extra + Offset + size_t(l) * SND_C_LAYER_ROW;
		const uint32_t Curves = SndWordAt(Layer + 4), CurveAt = SndWordAt(Layer + 8);
		bool Inside = SndRangeInside(CurveAt, Curves, SND_C_CURVE_ROW, ExtraSize);
		for (uint32_t c = 0; Inside && c < Curves; ++c)
		{
			const uint8_t* Curve = Extra + CurveAt + size_t(c) * SND_C_CURVE_ROW;
			Inside = SndRangeInside(SndWordAt(Curve + 12), SndWordAt(Curve + 8), 8, ExtraSize);
		}
		if (!Inside)
		{
			SND_fn_vDisplayError(SND_ERR_READ_FILE, "The curves of a multilayer lie outside its extra data.");
			return 0;
		}
	}
	SndCompositeElement* Elements = nullptr;
	if (Count)
	{
		Elements = static_cast<SndCompositeElement*>(SND_fn_pvMallocSnd(size_t(Count) * sizeof(SndCompositeElement)));
		if (!Elements)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			return 0;
		}
	}
	for (uint32_t i = 0; i < Count; ++i)
	{
		const uint8_t* E = Extra + Offset + size_t(i) * Row;
		SndCompositeElement& Out = *new (&Elements[i]) SndCompositeElement{};
		Out.Resource = ElementResource(SndWordAt(E));
		Out.Switch = -1;
		if (Form->Type == TYPE_SWITCH)
			Out.Value = SndWordAt(E + 4);
		else if (Form->Type == TYPE_RANDOM)
		{
			Out.Weight = SndIntAt(E + 4);
			Out.MayRepeat = SndWordAt(E + 8);
		}
		else if (Form->Type == TYPE_MULTILAYER)
		{
			Out.CurveCount = SndWordAt(E + 4);
			Out.Curves = Extra + SndWordAt(E + 8);
			Out.Switch = SndIntAt(E + 12);
			Out.Inverted = SndWordAt(E + 16);
			Out.Extra = Extra;
		}
	}
	R->EditorId = Form->EditorId;
	R->Type = Form->Type;
	R->Volume = Form->Volume;
	SndCompositeArea& A = R->Composite;
	A = {};
	A.Elements = Elements;
	A.Count = Count;
	for (uint32_t k = 0; k < 4; ++k)
		A.Words[k] = SndWordAt(W + 24 + 4 * k);
	if (Form->Type == TYPE_SEQUENCE)
	{
		A.Copied[0] = SndWordAt(W + 44);
		A.Copied[1] = SndWordAt(W + 48);
	}
	else if (Form->Type == TYPE_SWITCH || Form->Type == TYPE_RANDOM || Form->Type == TYPE_MULTILAYER)
	{
		// The element count is kept apart; the type's words start after it.
		for (uint32_t k = 0; k < 3; ++k)
			A.Words[k] = SndWordAt(W + 28 + 4 * k);
		A.Words[3] = 0;
	}
	A.RoundReset = 1;
	A.PreviousPick = -2;
	A.LastElement = -2;
	return 1;
}

void SND_fn_vUnloadComposite(SndResource* R)
{
	if (!R || !SND_fn_bIsCompositeType(R->Type))
		return;
	SND_fn_vFreeSnd(R->Composite.Elements);
	R->Composite = {};
}

SndToolVoice SND_fn_hPlayComposite(SndResource* R, int32_t CallerKey, const SndParameters* P, int32_t Priority,
	uint32_t Cut, const SndGameParameters* Game)
{
	SndNesting Depth;
	if (!R || !P || Depth.TooDeep())
		return nullptr;
	if (R->Type == TYPE_MULTILAYER)
		return PlayMultilayer(R, CallerKey, P, Priority, Cut, Game);
	SndCompositeVoice* V = NewVoice(R, CallerKey, P, Priority, Cut, Game);
	if (!V)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return nullptr;
	}
	switch (R->Type)
	{
	case TYPE_SEQUENCE:
		return PlaySequence(V);
	case TYPE_SWITCH:
		return PlaySwitch(V);
	case TYPE_RANDOM:
		return PlayRandom(V);
	default:
		FreeVoice(V);
		return nullptr;
	}
}

const SndVoiceOps* SND_fn_pstCompositeOps() { return &GCompositeRow; }

int32_t SND_fn_lCompositeLoopMode(const SndResource* R)
{
	SndNesting Depth;
	if (!R || !R->Loaded || !SND_fn_bIsCompositeType(R->Type) || Depth.TooDeep())
		return SND_C_LOOP_NOT_LOADED;
	const SndCompositeArea& A = R->Composite;
	bool AnyNotLoaded = false;
	for (uint32_t i = 0; i < A.Count; ++i)
	{
		const SndResource* E = A.Elements[i].Resource;
		if (!E && R->Type == TYPE_MULTILAYER)
			continue;
		const int32_t Mode = SND_fn_lGetResLoopMode(E);
		if (Mode == SND_C_LOOP_ENDLESS)
			return SND_C_LOOP_ENDLESS;
		AnyNotLoaded = AnyNotLoaded || Mode == SND_C_LOOP_NOT_LOADED;
	}
	return AnyNotLoaded ? SND_C_LOOP_NOT_LOADED : SND_C_LOOP_ENDS;
}

bool SND_fn_bCompositeHasReverb(const SndResource* R)
{
	SndNesting Depth;
	if (!R || !SND_fn_bIsCompositeType(R->Type) || Depth.TooDeep())
		return false;
	for (uint32_t i = 0; i < R->Composite.Count; ++i)
	{
		const SndResource* E = R->Composite.Elements[i].Resource;
		// A layer without a resource sends nothing and holds nothing back.
		if (!E && R->Type == TYPE_MULTILAYER)
			continue;
		if (!SND_fn_bHasReverb(E))
			return false;
	}
	return true;
}

void SND_fn_vCompositeRequirements(const SndResource* R, uint32_t* Requirements)
{
	SndNesting Depth;
	if (!R || !Requirements || !SND_fn_bIsCompositeType(R->Type))
		return;
	if (Depth.TooDeep())
	{
		*Requirements |= SND_C_UNRENDERABLE;
		return;
	}
	for (uint32_t i = 0; i < R->Composite.Count; ++i)
		if (const SndResource* E = R->Composite.Elements[i].Resource)
			SND_fn_vGetResRequirements(E, Requirements);
}

bool SND_fn_bGetLayerParameters(const SndResource* R, uint32_t Layer, const SndParameters* P, const SndGameParameters* Game,
	SndParameters* Out)
{
	if (!R || R->Type != TYPE_MULTILAYER || !P || !Out || Layer >= R->Composite.Count)
		return false;
	const SndCompositeElement& L = R->Composite.Elements[Layer];
	*Out = Raised(*P, R->Volume);
	if (!LayerOn(Game, L))
	{
		Out->Volume = SND_C_MIN_VOLUME;
		return true;
	}
	return ApplyCurves(Game, L, *Out);
}

SndVoiceHandle SND_fn_hGetCompositeChild(SndVoiceHandle Voice)
{
	SndCompositeVoice* V = CompositeOf(Voice);
	if (!V)
		return SND_C_NO_VOICE;
	if (V->Type != TYPE_MULTILAYER)
		return V->Child;
	for (SndVoiceHandle L : V->Layers)
		if (L)
			return L;
	return SND_C_NO_VOICE;
}

SndVoiceHandle SND_fn_hGetMultilayerChild(SndVoiceHandle Voice, uint32_t Layer)
{
	SndCompositeVoice* V = CompositeOf(Voice);
	return V && V->Type == TYPE_MULTILAYER && Layer < SND_C_MAX_LAYERS ? V->Layers[Layer] : SND_C_NO_VOICE;
}

void SND_fn_vSetVoiceGameParameters(SndVoiceHandle Voice, const SndGameParameters* Game)
{
	SndCompositeVoice* V = CompositeOf(Voice);
	if (!V)
		return;
	V->HasGame = Game != nullptr;
	if (Game)
		V->Game = *Game;
}
