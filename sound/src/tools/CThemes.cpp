/*
 * Reads a theme's bank record into an SndTheme, checks it, and flattens it into the ordered list
 * of parts that one play goes through. A bank load enters at SND_fn_bLoadThemeResource, which
 * builds the record in the engine's memory, has SND_fn_bLoadTheme fill and validate it, then hands
 * it to the resource. The play list is built separately and takes in the parts that are loaded at
 * that moment. Part resources are borrowed pointers: unloading a theme frees its own record and
 * leaves them alone.
 */
#include "CThemes.h"

#include "sound/SndCore.h"
#include "sound/SndProject.h"
#include "sound/SndProjectTables.h"

#include <cstring>
#include <new>

namespace
{
uint32_t ThemeWord(const uint8_t* At)
{
	// Copied through memcpy because a word in the record need not be aligned; it is read in the
	// machine's own byte order.
	uint32_t V;
	std::memcpy(&V, At, 4);
	return V;
}

bool ThemePlayable(const SndResource* R)
{
	return R->Type == TYPE_SAMPLE || R->Type == TYPE_MULTITRACK || R->Type == TYPE_SILENCE;
}

const char* const ThemePartTypes = "\nTheme resource only accept TYPE_SAMPLE, TYPE_MULTITRACK or TYPE_SILENCE as a part.";

SndThemePart ThemePartAt(const uint8_t* At, SndThemeResolve Resolve, void* User)
{
	SndThemePart P;
	P.Resource = Resolve ? Resolve(ThemeWord(At), User) : nullptr;
	P.Repeat = ThemeWord(At + 4);
	P.GroupEnd = ThemeWord(At + 8);
	P.RepeatCount = ThemeWord(At + 12);
	P.Unused = ThemeWord(At + 16);
	return P;
}

// Whether Count entries of Size bytes from Offset lie inside Total bytes.
bool ThemeInside(uint64_t Offset, uint64_t Count, uint64_t Size, uint64_t Total)
{
	// Offset is checked first so that the subtraction cannot wrap, and the 64-bit product cannot
	// overflow for 32-bit counts and sizes. With Total 160 and Offset 100, three entries of 20
	// bytes just fit; with Total 159 they are refused.
	return Offset <= Total && Count * Size <= Total - Offset;
}
} // namespace

bool SND_fn_bLoadTheme(const uint8_t* Form, const uint8_t* Extra, size_t ExtraSize, SndThemeResolve Resolve,
	void* User, SndTheme& Out)
{
	if (!Form)
		return false;
	// Out is overwritten from here on, so after a refusal it may be partly filled: use it only
	// when the result is true.
	Out = SndTheme{};
	Out.EditorId = ThemeWord(Form);
	if (ThemeWord(Form + 4) != TYPE_THEME)
		return false;
	const uint32_t PartsAt = ThemeWord(Form + 12);
	Out.Volume = static_cast<SndReal>(ThemeWord(Form + 20));
	Out.LoopStart = ThemeWord(Form + 24);
	Out.PlayCount = ThemeWord(Form + 28);
	Out.Copied32 = ThemeWord(Form + 32);
	Out.Copied36 = ThemeWord(Form + 36);
	const uint32_t Count = ThemeWord(Form + 40);
	const int32_t EndAt = static_cast<int32_t>(ThemeWord(Form + 44));
	Out.FadeIn = static_cast<SndReal>(ThemeWord(Form + 48));
	Out.FadeInCompanion = ThemeWord(Form + 52);
	// A stored duration of -1.0 asks for the engine's default, and the value that goes with it is
	// then replaced too; index 0 is the fade-in, 1 the fade-out.
	if (Out.FadeIn == -SND_C_REAL_ONE)
	{
		Out.FadeIn = SND_fn_rGetDefaultFadeDuration(0);
		Out.FadeInCompanion = static_cast<uint32_t>(SND_fn_lGetDefaultFadeCurve(0));
	}
	Out.FadeOut = static_cast<SndReal>(ThemeWord(Form + 56));
	Out.FadeCurve = static_cast<int32_t>(ThemeWord(Form + 60));
	if (Out.FadeOut == -SND_C_REAL_ONE)
	{
		Out.FadeOut = SND_fn_rGetDefaultFadeDuration(1);
		Out.FadeCurve = SND_fn_lGetDefaultFadeCurve(1);
	}
	Out.FadeNow = ThemeWord(Form + 64);
	Out.ChannelMask = ThemeWord(Form + 68);
	Out.TransitionMode = ThemeWord(Form + 72);
	// The counts and offsets come from a file: the parts must lie in the extra data.
	if (Count > SND_C_THEME_MAX_PARTS || (Count && !Extra) || !ThemeInside(PartsAt, Count, SND_C_THEME_PART, ExtraSize))
		return false;
	Out.Parts.reserve(Count);
	for (uint32_t i = 0; i < Count; ++i)
		Out.Parts.push_back(ThemePartAt(Extra + PartsAt + static_cast<size_t>(i) * SND_C_THEME_PART, Resolve, User));
	// Offset -1 means no end part. One whose id resolves to nothing counts as none too, so
	// EndPart.Resource is not null whenever HasEndPart is set here.
	if (EndAt != -1)
	{
		if (EndAt < 0 || !Extra || !ThemeInside(static_cast<uint32_t>(EndAt), 1, SND_C_THEME_PART, ExtraSize))
			return false;
		Out.EndPart = ThemePartAt(Extra + EndAt, Resolve, User);
		Out.HasEndPart = Out.EndPart.Resource != nullptr;
	}
	return SND_fn_bValidateTheme(Out);
}

bool SND_fn_bValidateTheme(const SndTheme& Theme)
{
	if (Theme.Parts.empty())
	{
		SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS, "\nThe Theme have no part\n");
		return false;
	}
	// LoopStart is an index: with three parts, 0 to 2 pass and 3 is refused.
	if (Theme.LoopStart >= Theme.Parts.size())
		return false;
	bool Open = false;
	for (const SndThemePart& P : Theme.Parts)
	{
		// The type is checked on loaded parts only; a part that is unresolved or not loaded passes
		// here and is left out of the play list.
		if (P.Resource && P.Resource->Loaded && !ThemePlayable(P.Resource))
		{
			SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS, ThemePartTypes);
			return false;
		}
		// Repeat alone opens a group, GroupEnd alone closes it, and both together mark one part
		// repeated by itself, which may not stand inside a group. Groups therefore cannot nest.
		if (P.Repeat && !P.GroupEnd)
		{
			if (Open)
				return false;
			Open = true;
		}
		else if (P.Repeat && P.GroupEnd && Open)
			return false;
		else if (!P.Repeat && P.GroupEnd)
		{
			if (!Open)
				return false;
			Open = false;
		}
	}
	if (Open)
		return false;
	// An end part of another type is told of, and the theme stays valid.
	if (Theme.HasEndPart && Theme.EndPart.Resource->Loaded && !ThemePlayable(Theme.EndPart.Resource))
		SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS, ThemePartTypes);
	return true;
}

std::vector<SndResource*> SND_fn_vThemePlayList(const SndTheme& Theme)
{
	std::vector<SndResource*> List;
	// An endless theme is listed as a single pass.
	const uint32_t Passes = Theme.PlayCount ? Theme.PlayCount : 1;
	const size_t Count = Theme.Parts.size();
	// Play and repeat counts come from a file: the list stops at its bound, and
	// so does the work, parts not loaded and repeats of nothing counting too.
	uint64_t Steps = 0;
	// Each call spends a step, so every loop that adds parts has it in its condition; a huge
	// repeat count over parts that are not loaded would otherwise spin without the list growing.
	auto More = [&] { return List.size() < SND_C_THEME_MAX_LIST && ++Steps <= SND_C_THEME_MAX_STEPS; };
	auto Add = [&](const SndThemePart& P) {
		if (P.Resource && P.Resource->Loaded)
			List.push_back(P.Resource);
	};
	for (uint32_t Pass = 0; Pass < Passes && More(); ++Pass)
	{
		// Parts A, B (opens a group, count 2) and C (closes it), with LoopStart 1 and PlayCount 2,
		// give A B C B C and then B C B C.
		for (size_t i = Pass == 0 ? 0 : Theme.LoopStart; i < Count && More(); ++i)
		{
			const SndThemePart& P = Theme.Parts[i];
			if (!P.Repeat)
			{
				Add(P);
				continue;
			}
			if (P.GroupEnd)
			{
				for (uint32_t r = 0; r < P.RepeatCount && More(); ++r)
					Add(P);
				continue;
			}
			size_t End = i;
			while (End < Count && !Theme.Parts[End].GroupEnd)
				++End;
			if (End == Count)
				--End; // an unclosed group (refused by the checks) runs to the last part
			// The count comes from the part that opens the group, not the one that closes it; zero
			// leaves the whole group out. Afterwards i moves to End so that the group's other
			// parts are not added again.
			for (uint32_t r = 0; r < P.RepeatCount && More(); ++r)
				for (size_t k = i; k <= End && More(); ++k)
					Add(Theme.Parts[k]);
			i = End;
		}
	}
	return List;
}

namespace
{
SndResource* ResolveLoaded(uint32_t EditorId, void*) { return EditorId == 0 ? nullptr : SND_fn_pGetBinRes(EditorId); }
} // namespace

uint32_t SND_fn_bLoadThemeResource(const SndBankSample* Form, SndResource* Resource, const uint8_t* Extra, uint32_t ExtraSize)
{
	if (!Form || !Resource)
		return 0;
	void* Block = SND_fn_pvMallocSnd(sizeof(SndTheme));
	if (!Block)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
		return 0;
	}
	// Built by placement new in a block of the engine's memory, so it must be ended by an explicit
	// destructor call, which frees the parts vector, before the block is given back.
	SndTheme* Theme = new (Block) SndTheme{};
	if (!SND_fn_bLoadTheme(reinterpret_cast<const uint8_t*>(Form), Extra, ExtraSize, ResolveLoaded, nullptr, *Theme))
	{
		SND_fn_vDisplayError(SND_ERR_READ_FILE, "The parts of a theme lie outside its extra data, or the theme is invalid.");
		Theme->~SndTheme();
		SND_fn_vFreeSnd(Theme);
		return 0;
	}
	// The resource is written only once the record is accepted; a refused form leaves it as it
	// was.
	Resource->EditorId = Form->EditorId;
	Resource->Type = TYPE_THEME;
	Resource->Volume = Theme->Volume;
	Resource->Theme = Theme;
	return 1;
}

void SND_fn_vUnloadThemeResource(SndResource* Resource)
{
	if (!Resource || Resource->Type != TYPE_THEME || !Resource->Theme)
		return;
	Resource->Theme->~SndTheme();
	SND_fn_vFreeSnd(Resource->Theme);
	// Cleared so that a second unload stops at the check above.
	Resource->Theme = nullptr;
}
