/*
 * Turns a sound's public parameters, given in world space, into the pitch, volume, pan, Dolby and
 * angle that the players use. SND_fn_vSndParToPrivSndPar does the conversion against the first
 * microphone of the list, and the best-conversion entry adjusts the mode before it and the pan
 * after it. SND_fn_rGetNormSxd is separate: it walks all microphones and returns the loudest
 * attenuation. Volumes are decibels in 16.16, so attenuations are added while pitches are
 * multiplied.
 */
#include "SndArith.h"
#include "sound/SndCore.h"
#include "sound/SndMath.h"
#include "sound/SndMicro.h"
#include "sound/SndPlay.h"

#include <atomic>

namespace
{
// Set once and never cleared, so the missing microphone is reported a single time; the atomic
// exchange lets one thread win.
std::atomic<bool> GNoMicroReported{false};

// The sound names its microphone by id, not by pointer, so a stale reference matches nothing
// instead of reaching freed memory.
bool HeardBy(const SndParameters* Params, const SndMicro* Micro)
{
	return !Micro->Inactive && Params->MicroCount > 0 && Params->Micro.Micro == Micro->Id && Params->Micro.Enabled;
}

SndReal AttenuationAt(const SndParameters* Params, const SndMicro* Micro)
{
	SndVector D = {appWrapSub(Params->Position.x, Micro->Desc.Position.x),
		appWrapSub(Params->Position.y, Micro->Desc.Position.y), appWrapSub(Params->Position.z, Micro->Desc.Position.z)};
	const SndReal Distance = SND_fn_rPseudoNormVectorSnd(&D);
	// The flag chooses between the sound's own roll-off and the default distance curve.
	return (Params->Flags & SND_C_PARAM_OWN_ROLLOFF) ? SND_fn_rDistanceToVolumeEx(Distance, &Params->RollOff)
													 : SND_fn_rDistanceToVolume(Distance);
}

// The source's direction around the microphone in turns, [0, 1).
SndReal SourceAngle(const SndParameters* Params, const SndMicro* Micro)
{
	const SndVector D = {appWrapSub(Params->Position.x, Micro->Desc.Position.x),
		appWrapSub(Params->Position.y, Micro->Desc.Position.y), appWrapSub(Params->Position.z, Micro->Desc.Position.z)};
	const SndReal F = SND_fn_rScalarVectorSnd(&D, &Micro->Desc.Front);
	const SndReal S = SND_fn_rScalarVectorSnd(&D, &Micro->Desc.Side);
	const SndReal Quarter = SND_C_REAL_ONE / 4, Half = SND_C_REAL_ONE / 2;
	// Handled apart because the division below needs F non-zero.
	if (F == 0)
		return S > 0 ? Quarter : 3 * Quarter;
	if (S == 0)
		return F > 0 ? 0 : Half;
	// The arctangent alone cannot tell opposite directions apart, so the sign of S picks the half.
	// F = -1, S = 1 gives -1/8 and becomes 3/8; F = 1, S = -1 also gives -1/8 but becomes 7/8.
	const SndReal R = SND_fn_rArcTanTurns(static_cast<float>(S) / static_cast<float>(F));
	if (R > 0 && S >= 0)
		return R;
	if ((R > 0 && S < 0) || (R < 0 && S > 0))
		return R + Half;
	return R + SND_C_REAL_ONE;
}
} // namespace

SndParameters SND_fn_stNeutralParameters()
{
	SndParameters P{};
	P.Pitch = SND_C_REAL_ONE;
	P.Volume = 0;
	P.Pan = 64;
	// Marked as not 3D, so it converts without a microphone and its values pass straight through.
	P.Flags = SND_C_PARAM_NOT_3D;
	P.RollOff = {SND_C_REAL_FINISHED, SND_C_REAL_FINISHED, SND_C_REAL_FINISHED, SND_C_REAL_FINISHED};
	P.ForcedPart = SND_C_NO_FORCED_PART;
	return P;
}

void SND_fn_vSndParToPrivSndPar(const SndParameters* Params, SndPrivParameters* Out, int32_t Mode)
{
	*Out = {};
	Out->Mode = Mode;
	if (Params->Flags & SND_C_PARAM_NOT_3D)
	{
		// No position is involved: pitch and volume are copied, and the pan too unless the mode
		// works with angles.
		Out->Pitch = Params->Pitch;
		Out->Volume = Params->Volume;
		Out->Pan = Mode == SND_C_MODE_ANGLE ? 0 : Params->Pan;
		return;
	}
	const SndMicro* Micro = SND_fn_pstGetFirstMicro();
	if (!Micro)
	{
		// With no listener to measure from, the sound is given volume 0 dB, normal pitch and the
		// centre pan.
		Out->Volume = 0;
		Out->Pitch = SND_C_REAL_ONE;
		Out->Pan = Mode == SND_C_MODE_ANGLE ? 0 : 64;
		if (!GNoMicroReported.exchange(true))
			SND_fn_vDisplayError(SND_ERR_WARNING, "You should define a microphone to play a 3D Sound");
		return;
	}
	SndReal Attenuation = 0, Doppler = SND_C_REAL_ONE;
	uint8_t Pan = 64, Dolby = 0;
	int32_t Angle = 0;
	if (HeardBy(Params, Micro))
	{
		Attenuation = AttenuationAt(Params, Micro);
		// Turns times 360, shifted down to whole degrees: 3/8 of a turn gives 135.
		if (Mode == SND_C_MODE_ANGLE)
			Angle = SND_fn_rMulRealRealSnd(SourceAngle(Params, Micro), SndRealFromInt(360)) >> 16;
		else
		{
			Pan = SND_fn_ucPositionToPan(&Params->Position, &Micro->Desc.Position, &Micro->Desc.Front, &Micro->Desc.Side);
			if (Mode == SND_C_MODE_PAN_DOLBY)
				Dolby = SND_fn_ucPositionToDolby(&Params->Position, &Micro->Desc.Position, &Micro->Desc.Front);
		}
		if (!(Params->Flags & SND_C_PARAM_NO_DOPPLER))
			Doppler = SND_fn_rDopplerPitch(&Params->Position, &Params->Velocity, &Micro->Desc.Position, &Micro->Desc.Velocity);
	}
	Out->Pitch = SND_fn_rMulRealRealSnd(Doppler, Params->Pitch);
	// Added in 64 bits so that the sum cannot wrap before it is held between SND_C_MIN_VOLUME and
	// INT32_MAX.
	const int64_t Volume = static_cast<int64_t>(Params->Volume) + Attenuation;
	Out->Volume = Volume < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : static_cast<SndReal>(Volume > INT32_MAX ? INT32_MAX : Volume);
	Out->Pan = Mode == SND_C_MODE_ANGLE ? 0 : Pan;
	Out->Dolby = Mode == SND_C_MODE_PAN_DOLBY ? Dolby : 0;
	Out->Angle = Mode == SND_C_MODE_ANGLE ? Angle : 0;
}

void SND_fn_vBestConvertionForSndParToPrivSndPar(const SndParameters* Params, SndPrivParameters* Out, int32_t Mode,
	const SndResource* Resource)
{
	const uint32_t Channels = SND_fn_ulGetResChannels(Resource);
	// A sample of several channels is played by pan, and a sound without a position has no angle,
	// so both drop to pan mode before converting.
	if ((Resource && Resource->Type == TYPE_SAMPLE && Channels > 1) ||
		(Mode == SND_C_MODE_ANGLE && (Params->Flags & SND_C_PARAM_NOT_3D)))
		Mode = SND_C_MODE_PAN;
	SND_fn_vSndParToPrivSndPar(Params, Out, Mode);
	if (Resource && Channels > 1)
	{
		const uint32_t Positioning =
			Resource->Type == TYPE_MULTITRACK ? Resource->Multitrack.Channel : Resource->Sample.Positioning;
		// Must follow the conversion, which would otherwise overwrite the centred pan.
		if (Positioning == 0)
			Out->Pan = 64;
	}
}

SndReal SND_fn_rGetNormSxd(const SndParameters* Params)
{
	if (Params->Flags & SND_C_PARAM_NOT_3D)
		return 0;
	const SndMicro* Micro = SND_fn_pstGetFirstMicro();
	if (!Micro)
		return SND_C_MIN_VOLUME;
	// Starts at the floor, so a sound that no microphone hears returns SND_C_MIN_VOLUME.
	SndReal Loudest = SND_C_MIN_VOLUME;
	for (; Micro; Micro = Micro->Next)
	{
		const SndReal Level = HeardBy(Params, Micro) ? AttenuationAt(Params, Micro) : SND_C_MIN_VOLUME;
		Loudest = Level > Loudest ? Level : Loudest;
	}
	return Loudest;
}
