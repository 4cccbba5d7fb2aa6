/*
 * Answers the sound engine's and the propagation module's questions about the listener and the
 * sources from the places that the current audio subsystem keeps. Small functions look up one
 * place and copy out one value. The app functions gather them into tables, built on first use and
 * kept for the life of the program. The Host functions turn the propagation module's integer back
 * into an object, and most then call the plain source functions, so both modules get matching
 * answers. Without a subsystem the lookups yield default-constructed places.
 */
#include "SoundCallbacks.h"
#include "audio/AuroAudioSubsystem.h"
#include "sound/SndPropagation.h"

namespace
{
	void Copy3(float* Out, const float* In) { Out[0] = In[0], Out[1] = In[1], Out[2] = In[2]; }

	FSoundSourcePlace PlaceOf(SndObject Object)
	{
		FSoundSourcePlace Place;
		if (GAudioSubsystem) GAudioSubsystem->GetSources().Get(Object, Place);
		return Place;
	}
	FSoundListenerPlace Listener()
	{
		return GAudioSubsystem ? GAudioSubsystem->GetSources().GetListener() : FSoundListenerPlace();
	}

	void SourcePosition(SndObject Object, float* Out) { Copy3(Out, PlaceOf(Object).Position); }
	void SourceVelocity(SndObject Object, float* Out) { Copy3(Out, PlaceOf(Object).Velocity); }
	int32_t SourceSwitch(SndObject Object, int32_t Kind)
	{
		// The range test comes before the array access, so a kind outside 0 to SwitchKinds - 1
		// reads as 0 instead of indexing past Switches.
		return Kind >= 0 && Kind < FSoundSourcePlace::SwitchKinds ? PlaceOf(Object).Switches[Kind] : 0;
	}
	// The value queries name their kind by the layer they fill.
	int32_t SourceValue(SndObject Object, int32_t Layer, int32_t)
	{
		return Layer >= 0 && Layer < FSoundSourcePlace::ValueKinds ? PlaceOf(Object).Values[Layer] : 0;
	}
	void SourceGains(SndObject, float* PitchPanVolume) { PitchPanVolume[0] = PitchPanVolume[1] = PitchPanVolume[2] = 1.f; }
	void AtListener(SndObject, float* Out) { Copy3(Out, Listener().Position); }
	void NoVelocity(SndObject, float* Out) { Out[0] = Out[1] = Out[2] = 0.f; }

	void MicroPosition(SndMicroHandle, float* Out) { Copy3(Out, Listener().Position); }
	void MicroVelocity(SndMicroHandle, float* Out) { Out[0] = Out[1] = Out[2] = 0.f; }
	void MicroFront(SndMicroHandle, float* Out) { Copy3(Out, Listener().Front); }
	void MicroTop(SndMicroHandle, float* Out) { Copy3(Out, Listener().Top); }

	void PropagationListener(float* XY, float* Height, SNDZone** Zone)
	{
		// One copy serves all the outputs, so they describe the same place. The plan position is
		// taken from Floor, but the height from Position.
		const FSoundListenerPlace L = Listener();
		XY[0] = L.Floor[0], XY[1] = L.Floor[1];
		*Height = L.Position[2];
		*Zone = L.Zone;
	}
	// The microphone's axes seen from above.
	void PropagationOrientation(float* FrontXY, float* RightXY)
	{
		const FSoundListenerPlace L = Listener();
		FrontXY[0] = L.Front[0], FrontXY[1] = L.Front[1];
		RightXY[0] = L.Top[0], RightXY[1] = L.Top[1];
	}

	// The propagation module names a source by the host object it was played on: the actor.
	SndObject ObjectOf(intptr_t Host) { return reinterpret_cast<SndObject>(Host); }
	void HostPosition(intptr_t Host, float* XYHeight, SNDZone** Zone)
	{
		const FSoundSourcePlace Place = PlaceOf(ObjectOf(Host));
		Copy3(XYHeight, Place.Position);
		*Zone = Place.Zone;
	}
	void HostVelocity(intptr_t Host, float* Out) { SourceVelocity(ObjectOf(Host), Out); }
	void HostGains(intptr_t Host, float* PitchPanVolume) { SourceGains(ObjectOf(Host), PitchPanVolume); }
	int32_t HostSwitch(intptr_t Host, int32_t Kind) { return SourceSwitch(ObjectOf(Host), Kind); }
	int32_t HostValue(intptr_t Host, int32_t Layer, int32_t Kind) { return SourceValue(ObjectOf(Host), Layer, Kind); }
	int32_t HostRollOff(intptr_t Host, float* RollOff) { return appSoundRollOffCallback(ObjectOf(Host), RollOff); }
	// A covered mouth is a shut opening of the first material (0 names none) on
	// every path of the speaker's sounds.
	int32_t HostOpenings(intptr_t Host, SNDExtraOpenings* Out)
	{
		*Out = {};
		// Out has been cleared by now, so an uncovered speaker adds no opening of its own; the
		// result is 1 either way.
		if (PlaceOf(ObjectOf(Host)).VoiceObstructed) Out->Count = 1, Out->Items[0] = {1u, 0.f};
		return 1;
	}

	SndTypeCallbacks MakeTable(void (*Position)(SndObject, float*), void (*Velocity)(SndObject, float*))
	{
		// The empty braces initialise the whole table first, so an entry not assigned below is not
		// left as garbage.
		SndTypeCallbacks C = {};
		C.Position = Position;
		C.Velocity = Velocity;
		C.ExtraFactors = SourceGains;
		C.GameValue = SourceSwitch;
		C.MultiLayer = SourceValue;
		return C;
	}
}

void appInstallSoundCallbacks()
{
	// Static, because the engine is handed an address and not a value: the table must outlive this
	// call.
	static const SndMicroCallbacks Micro = {MicroPosition, MicroVelocity, MicroFront, MicroTop};
	SND_fn_vSetSound3DCallbacks(&Micro);
}

void appInstallPropagationCallbacks()
{
	static const SNDMicroCallback Micro = PropagationListener;
	static const SNDOrientationCallback Orientation = PropagationOrientation;
	APSP_vSetMicroCallback(&Micro);
	APSP_vSetOrientationCallback(&Orientation);
}

const SndTypeCallbacks& appPlainSoundCallbacks()
{
	static const SndTypeCallbacks Plain = MakeTable(SourcePosition, SourceVelocity);
	return Plain;
}

const SNDSourceTypeCallbacks& appPropagatedVoiceCallbacks()
{
	// The entries are positional, so they must follow the order of the struct's fields.
	static const SNDSourceTypeCallbacks Voice = {HostPosition, HostVelocity, HostGains, HostSwitch, HostValue, nullptr, nullptr, nullptr, HostOpenings};
	return Voice;
}

const SNDSourceTypeCallbacks& appPropagatedEffectCallbacks()
{
	// The lambda runs once, at the first call, and copies the voice table, so a change to the
	// voice callbacks reaches the effects too.
	static const SNDSourceTypeCallbacks Effect = [] {
		SNDSourceTypeCallbacks C = appPropagatedVoiceCallbacks();
		C.RollOff = HostRollOff;
		return C;
	}();
	return Effect;
}

const SndTypeCallbacks& appUnplacedSoundCallbacks()
{
	// Only place and velocity are replaced: switches and values are still looked up by the object
	// that is passed in.
	static const SndTypeCallbacks Unplaced = MakeTable(AtListener, NoVelocity);
	return Unplaced;
}

int32_t appSoundRollOffCallback(SndObject Object, float* RollOff)
{
	const FSoundSourcePlace Place = PlaceOf(Object);
	// RollOff is left untouched on a 0, so the caller must test the result before reading it.
	if (!Place.HasRollOff) return 0;
	for (int i = 0; i < 4; ++i) RollOff[i] = Place.RollOff[i];
	return 1;
}
